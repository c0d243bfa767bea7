# cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> -P check_ansi_calls.cmake
# Fails when PROGRAM imports a Windows function in its "A" form (one that takes or gives
# text in the ANSI code page) beyond the few the C runtime and the thread library call
# with texts of their own, all ASCII, and FormatMessageA, with which the C++ library
# words a system error code for an exception (std::thread's, when extraction's second
# thread cannot start), a text the program never shows. The program's names and texts
# reach the system through the "W" forms only, so that no name depends on the system's
# code page.
cmake_minimum_required(VERSION 3.25)
set(runtime_ansi_calls CreateEventA CreateSemaphoreA FormatMessageA GetModuleHandleA
    GetStartupInfoA LoadLibraryA OutputDebugStringA)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${PROGRAM}")
endif()
string(REGEX MATCH "The Import Tables.*" imports "${dump}")
if(NOT imports MATCHES "CreateFileW")
    message(FATAL_ERROR "${PROGRAM} lists no CreateFileW import: the dump is not understood")
endif()
string(REPLACE ";" "," imports "${imports}")
string(REPLACE "\n" ";" lines "${imports}")
foreach(line IN LISTS lines)
    if(line MATCHES "^\t[0-9a-f]+\t +[0-9]+  ([A-Za-z0-9_]+[a-z0-9]A)$")
        if(NOT CMAKE_MATCH_1 IN_LIST runtime_ansi_calls)
            message(SEND_ERROR "${PROGRAM} calls ${CMAKE_MATCH_1}, which depends on the ANSI "
                               "code page")
        endif()
    endif()
endforeach()
