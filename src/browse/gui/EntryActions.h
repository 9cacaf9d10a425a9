#pragma once

#include "browse/IndexActionRouter.h"
#include "browse/OutsidePrograms.h"
#include "browse/gui/PictureCache.h"

#include <functional>

class QWidget;
class TVeskClient;

// The entry actions this area carries out itself, plugged into a router, and the picture fetcher
// the cells use once a catalogue is open.
namespace EntryActions {

// "JPG": the server's picture is downloaded into the working folder as "tmp.jpg" (behind the
// progress window) and shown in the picture window.
void plugPictures(IndexActionRouter &router, TVeskClient &client, const QString &workingFolder,
                  std::function<bool()> fitToScreen, QWidget *parent);

// "@": an outside program started in the working folder, once the user agreed to it by name. Only
// a program the workstation's configuration lists (OutsidePrograms::configured(), or `allowed`
// when given) is started, always as configured; any other name is refused with a message naming
// it, without a question. It is started directly, never through a shell; its parameters are split
// as a command line.
void plugOutsidePrograms(IndexActionRouter &router, const QString &workingFolder);
void plugOutsidePrograms(IndexActionRouter &router, const QString &workingFolder, const OutsidePrograms &allowed);

// The question asked before starting a program the server named.
QString outsideProgramQuestion(const QString &program, const QString &parameters);

// Brings missing pictures of the cells from the server (GetPictureFile).
PictureCache::Fetcher serverPictures(TVeskClient &client);

} // namespace EntryActions
