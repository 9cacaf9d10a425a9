#pragma once

#include <QString>

#include <optional>

// Where the program finds its files. Folders are given with a trailing "/", so that a file name
// can simply be appended.
namespace ProgramPaths {

// The folder of the program file.
QString programFolder(const QString &programFilePath);

// A program installed system-wide stands in PREFIX/bin beside its read-only files in
// PREFIX/share/katalog/; that folder, or empty for a program anywhere else (a build, a folder of
// its own on a workstation), where everything lies in the program folder.
QString installedDataFolder(const QString &programFolder);

// The folder of the user's own files where the program folder would hold them: the default
// configuration file and the default working folder. The program folder, except for an installed
// program, whose folder is no place for them: the user's configuration folder
// (~/.config/katalog/) then.
QString userFilesFolder(const QString &programFolder);

// The folder of the browser's own pictures (buttons, check marks): the program folder, or the
// pictures folder of an installed program's data folder.
QString picturesFolder(const QString &programFolder);

// The configuration file: the program's name without its extension and ".ini", in the program
// folder (the user's files folder for an installed program); or, when the command line names one,
// that file, taken from that folder when the name has no folder, and given ".ini" when it has no
// extension.
QString configurationFileName(const QString &programFilePath, const std::optional<QString> &commandLineName);

// A path written in a configuration file for this platform. Configuration files are shared with
// Windows workstations, so a "\" is taken as a folder separator.
QString fromConfiguration(const QString &path);

// The working folder from the configuration's (expanded) value: the program folder when the
// value is empty; a value beginning with ".\" is the program folder followed by the rest, one
// beginning with "..\" the program folder followed by the whole value; other relative values are
// taken from the program folder too, and absolute ones as they are.
QString workingFolder(const QString &expandedValue, const QString &programFolder);

// Creates the folder when it is missing; false when it is still not there.
bool createFolder(const QString &folder);

QString withTrailingSeparator(const QString &folder);

// A file name from the configuration that may be relative: relative names are taken from base.
QString resolveFrom(const QString &baseFolder, const QString &fileName);

// The program's private folder inside the working folder ("pliki-" and six random characters),
// for the files whose names the server gives (attached files, "PLIK" reports): made when first
// asked for, readable by the user only, one per run and working folder, removed when the program
// ends; nobody else can put a file where the program will open one, and a name from the server
// can never replace a file of the working folder. Empty when it cannot be made.
QString privateFolder(const QString &workingFolder);

// A folder kept from run to run that only the user may enter (made when missing, its rights set
// to the user's alone when it is there): for files fetched from servers that later runs read
// again, such as cached pictures. Empty when it cannot be made so.
QString keptPrivateFolder(const QString &folder);

} // namespace ProgramPaths
