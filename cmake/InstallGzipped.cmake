# zel_install_gzipped(<file> <destination> <name>): installs <file> as
# <destination>/<name>.gz, compressed at build time with gzip -9n (no file name and no
# time stamp inside, so the same source gives the same bytes).
find_program(ZEL_GZIP gzip REQUIRED)

function(zel_install_gzipped file destination name)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/gzipped)
    add_custom_command(OUTPUT ${folder}/${name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${folder}/${name}
        COMMAND ${ZEL_GZIP} -9nf ${folder}/${name}
        DEPENDS ${file} VERBATIM)
    add_custom_target(zel_gzipped_${name} ALL DEPENDS ${folder}/${name}.gz)
    install(FILES ${folder}/${name}.gz DESTINATION ${destination})
endfunction()
