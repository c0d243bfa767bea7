#pragma once
// Every text the program shows or compares, in one place, as UTF-8: the program's texts
// are UTF-8 on every host (the sources are UTF-8, and the compilers read them so).

namespace ui::texts {

// --- Main window ---------------------------------------------------------------------
inline constexpr char MainTitle[] = "Zelvanto";
inline constexpr char Quit[] = "Beenden";
inline constexpr char PackTab[] = "Packen";
inline constexpr char UnpackTab[] = "Entpacken";
inline constexpr char SourceFrame[] = "Zu packende Dateien auswählen:";
inline constexpr char ArchiveFrame[] = "Ausgabepfad für das Archiv:";
inline constexpr char ZipCheckBox[] = "ZIP";
inline constexpr char FormatFrame[] = "Ausgabeformat:";
inline constexpr char PackStatusFrame[] = "Status des Packens der aktuellen Datei:";
inline constexpr char PackButton[] = "Packen";
inline constexpr char PasswordButton[] = "Passwort";
inline constexpr char TotalLabel[] = "Gesamt:";
inline constexpr char CurrentFileLabel[] = "Aktuelle Datei: "; // trailing blank
inline constexpr char UnpackArchiveFrame[] = "Zu entpackende Datei:";
inline constexpr char DestinationFrame[] = "Ausgabepfad für die entpackten Dateien:";
inline constexpr char UnpackStatusFrame[] = "Status des Entpackens:";
inline constexpr char UnpackButton[] = "Entpacken";

// --- Pack workflow -------------------------------------------------------------------
inline constexpr char ChooseFilesTitle[] = "Bitte wählen Sie die Datei/n aus:";
inline constexpr char AllFilesFilter[] = "Alle Dateien (*.*)|*.*";
inline constexpr char NoOutputFormat[] = "Error, Sie haben kein Ausgabeformat gewählt";
inline constexpr char ChooseArchiveTitle[] =
    "Bitte wählen Sie aus, wo Sie die Datei speichern möchten:";
inline constexpr char ZipFilter[] = "Zip (*.zip)|*.zip";
inline constexpr char ZipSuffix[] = ".zip";
inline constexpr char FormatNotChosen[] = "Error, Sie haben das Format nicht ausgewählt";
inline constexpr char FilePrefix[] = "Datei: "; // trailing blank
// SourceField with several files: their names between separators, or, when they do not
// fit, "12 Dateien: " and the first names, then the ellipsis.
inline constexpr char NameSeparator[] = "; ";
inline constexpr char FilesCount[] = " Dateien: ";
inline constexpr char Ellipsis[] = "...";

// --- Unpack workflow -----------------------------------------------------------------
inline constexpr char ChooseUnpackArchiveTitle[] = "Bitte wählen Sie das zu entpackende Archiv aus";
inline constexpr char DestinationPrompt[] = "Ausgabeort:";
inline constexpr char NotAZipArchive[] =
    "Error, die angegebene Datei ist kein ZIP-Archiv: Ihr Name endet nicht auf „.zip“.";
inline constexpr char ArchiveMissing[] = "Error, das angegebene Archiv existiert nicht.";
inline constexpr char DestinationMissing[] =
    "Error, bitte wählen Sie einen Ausgabepfad für die entpackten Dateien.";
inline constexpr char ZipExtension[] = "zip";
inline constexpr char AllEntries[] = "*.*";

// --- Password dialog -----------------------------------------------------------------
inline constexpr char PasswordTitle[] = "Passwort zum Archiv hinzufügen";
inline constexpr char PasswordFrame[] = "Bitte geben Sie das Passwort ein:";
inline constexpr char ConfirmFrame[] = "Bitte bestätigen Sie das Passwort:";
inline constexpr char Done[] = "Fertig";
inline constexpr char Abort[] = "Abbruch";
inline constexpr char PasswordMismatch[] =
    "Error, die angegebenen Passwörter stimmen nicht überein!";

// --- Failures the engine reports ------------------------------------------------------
// A count goes in front of the unit texts: "Error, 3 Einträge wurden nicht entpackt."
inline constexpr char ErrorPrefix[] = "Error, ";
inline constexpr char ArchiveCannotBeOpened[] =
    "Error, das Archiv kann nicht geöffnet werden. Es fehlt oder ist kein gültiges ZIP-Archiv.";
inline constexpr char OneEntryNotWritten[] = " Eintrag wurde nicht entpackt.";
inline constexpr char EntriesNotWritten[] = " Einträge wurden nicht entpackt.";
inline constexpr char ReasonHeading[] = "Grund:";
inline constexpr char ReasonsHeading[] = "Gründe:";
inline constexpr char ReasonWrongPassword[] = "Falsches oder fehlendes Passwort: ";
inline constexpr char ReasonDamagedData[] = "Beschädigte Daten: ";
inline constexpr char ReasonUnsafeName[] =
    "Name unzulässig (außerhalb des Zielordners, zu lang oder nicht darstellbar): ";
inline constexpr char ReasonUnsupported[] = "Kompression oder Verschlüsselung nicht unterstützt: ";
inline constexpr char ReasonCannotCreate[] = "Datei oder Ordner konnte nicht geschrieben werden: ";
inline constexpr char ReasonRepeatedName[] =
    "Name mehrfach im Archiv, nur der erste Eintrag wurde entpackt: ";
inline constexpr char ArchiveCannotBeCreated[] =
    "Error, das Archiv kann nicht angelegt werden. Bitte prüfen Sie den Ausgabepfad.";
inline constexpr char ArchiveNotWritten[] =
    "Error, das Archiv konnte nicht vollständig geschrieben werden (ist der Datenträger voll?). "
    "Eine vorhandene Datei dieses Namens bleibt unverändert.";
inline constexpr char OneFileNotPacked[] = " Datei wurde nicht ins Archiv aufgenommen:";
inline constexpr char FilesNotPacked[] = " Dateien wurden nicht ins Archiv aufgenommen:";
// After the files of a pack that could add none of them.
inline constexpr char NoArchiveMade[] = "Es wurde kein Archiv angelegt.";

// --- Drops and files named at start ------------------------------------------------------
inline constexpr char DropOneArchive[] =
    "Error, bitte legen Sie genau ein ZIP-Archiv auf „Entpacken“ ab.";
inline constexpr char DropFolderRefused[] = "Error, ein Ordner kann nicht entpackt werden. Bitte "
                                            "legen Sie ein ZIP-Archiv auf „Entpacken“ ab.";
// "Error, diese Datei ist kein ZIP-Archiv:" and the file on the next line.
inline constexpr char DropNotAnArchive[] = "Error, diese Datei ist kein ZIP-Archiv:";
// "Error, diese Datei existiert nicht:" / "Error, diese Dateien existieren nicht:", then
// one file a line.
inline constexpr char OneFileMissing[] = "Error, diese Datei existiert nicht:";
inline constexpr char FilesMissing[] = "Error, diese Dateien existieren nicht:";
// The destination proposed beside an archive that gets a number when the name is taken:
// "Sicherung (2)".
inline constexpr char NumberBefore[] = " (";
inline constexpr char NumberAfter[] = ")";

// --- File choosers --------------------------------------------------------------------
// The choosers refuse, with these texts, a name the program cannot use and a folder that
// does not exist; the name or folder stands between the two parts, in German quotes.
inline constexpr char UnnamableBefore[] = "Error, der Name „";
inline constexpr char UnnamableAfter[] =
    "“ kann nicht verwendet werden, weil er Zeichen enthält, die dieses Programm nicht darstellen "
    "kann. Bitte benennen Sie die Datei um oder wählen Sie eine andere.";
// The labels of the choosers' own controls and messages.
inline constexpr char ChooserFileType[] = "Typ:"; // the chooser leaves room for a short one
inline constexpr char ChooserFileName[] = "Dateiname:";
inline constexpr char ChooserCancel[] = "Abbrechen";
inline constexpr char ChooserPreview[] = "Vorschau";
inline constexpr char ChooserShowHidden[] = "Versteckte Dateien anzeigen";
inline constexpr char ChooserFavorites[] = "Favoriten";
inline constexpr char ChooserAddFavorite[] = "Zu den Favoriten hinzufügen";
inline constexpr char ChooserManageFavorites[] = "Favoriten verwalten";
inline constexpr char ChooserFileSystems[] = "Dateisysteme";
inline constexpr char ChooserNewFolder[] = "Neuer Ordner:";
inline constexpr char ChooserNewFolderTooltip[] = "Neuen Ordner anlegen";
inline constexpr char ChooserCustomFilter[] = "Eigenes Dateimuster:";
inline constexpr char ChooserExistingFile[] = "Bitte wählen Sie eine vorhandene Datei!";
inline constexpr char ChooserAllFiles[] = "Alle Dateien (*)";
inline constexpr char ChooserFolderName[] = "Ordner:"; // the folder chooser's field
inline constexpr char ChooserOk[] = "OK";
inline constexpr char ChooserSave[] = "Speichern";
// The save chooser's question before it replaces a file: "„Test1.zip“ existiert bereits.
// Möchten Sie die Datei ersetzen?" with the answers "Ja" and "Nein".
inline constexpr char ReplaceBefore[] = "„";
inline constexpr char ReplaceAfter[] = "“ existiert bereits. Möchten Sie die Datei ersetzen?";
inline constexpr char ChooserYes[] = "Ja";
inline constexpr char ChooserNo[] = "Nein";
inline constexpr char MissingFolderBefore[] = "Error, der Ordner „";
inline constexpr char MissingFolderAfter[] = "“ existiert nicht.";

// --- Message box captions ------------------------------------------------------------
inline constexpr char Caption[] = "Zelvanto"; // every message box

} // namespace ui::texts
