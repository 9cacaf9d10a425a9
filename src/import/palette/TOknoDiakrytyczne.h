#pragma once

#include "import/palette/DiacriticsPalette.h"

#include <QPointer>
#include <QWidget>

// "Znaki diakrytyczne": a small tool window of buttons, one a character the keyboard may lack.
// A click types the character into the field the user was working in, as if typed there. The
// window never takes the keyboard: the focus stays in the window behind it.
class TOknoDiakrytyczne : public QWidget
{
    Q_OBJECT
public:
    static const QString kCaption; // "Znaki diakrytyczne"

    explicit TOknoDiakrytyczne(const DiacriticsPalette::Settings &settings, QWidget *parent = nullptr);

    // Types the character into the field the user was working in: the focused one, or, when the
    // palette came to the front all the same, the last one focused outside it.
    void typeIntoFocus(const QString &character);

    // The menu command: starts the outside keyboard program when that file exists (in its own
    // folder, never through a shell), otherwise shows or hides the palette.
    static void toggleOrStartKeyboard(TOknoDiakrytyczne *&palette, const DiacriticsPalette::Settings &settings,
                                      QWidget *parent);

private:
    QPointer<QWidget> m_lastTarget;
};
