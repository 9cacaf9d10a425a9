/*
 * Builds the palette window from the laid-out buttons and types a clicked character into a field
 * of another window. The constructor keeps track of the last widget focused outside the palette,
 * and typeIntoFocus() falls back on it. toggleOrStartKeyboard() either launches the outside
 * program or creates the palette once and then flips its visibility.
 */
#include "import/palette/TOknoDiakrytyczne.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QToolButton>

const QString TOknoDiakrytyczne::kCaption = QStringLiteral("Znaki diakrytyczne");

TOknoDiakrytyczne::TOknoDiakrytyczne(const DiacriticsPalette::Settings &settings, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(kCaption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QFont font(settings.font);
    font.setPointSize(10);
    font.setBold(true);
    QRect all;
    for (const DiacriticsPalette::Button &b : DiacriticsPalette::layout(settings.extraCharacters)) {
        auto *button = new QToolButton(this);
        button->setText(b.character);
        button->setFont(font);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(b.rect);
        const QString character = b.character;
        connect(button, &QToolButton::clicked, this, [this, character] { typeIntoFocus(character); });
        // The union of the button rectangles, which start at the origin, gives the window its
        // fixed size.
        all |= b.rect;
    }
    setFixedSize(all.size());
    // Remembers where the user types, should the palette be activated on the way to a click.
    m_lastTarget = QApplication::focusWidget();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus moving into the palette itself is ignored, so the remembered target stays a field
        // of another window; QPointer turns it null if that widget is destroyed.
        if (now && now->window() != this)
            m_lastTarget = now;
    });
}

void TOknoDiakrytyczne::typeIntoFocus(const QString &character)
{
    QWidget *target = QApplication::focusWidget();
    // With no focus, or focus inside the palette, the remembered field is used instead; with none
    // remembered nothing is typed.
    if (!target || target->window() == this) {
        target = m_lastTarget;
        if (!target)
            return;
        // The focus goes back to the window behind the palette.
        target->window()->activateWindow();
        target->setFocus();
    }
    // Delivered as a typed character, so that the field inserts it at the caret as it would a key.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
    QApplication::sendEvent(target, &release);
}

void TOknoDiakrytyczne::toggleOrStartKeyboard(TOknoDiakrytyczne *&palette, const DiacriticsPalette::Settings &settings,
                                              QWidget *parent)
{
    const QFileInfo keyboard(settings.keyboardProgram);
    // An empty or missing program path falls through to the palette; when the program is started,
    // the palette is left untouched.
    if (!settings.keyboardProgram.isEmpty() && keyboard.isFile()) {
        QProcess::startDetached(keyboard.absoluteFilePath(), {}, keyboard.absolutePath());
        return;
    }
    // Made once and kept in the caller's pointer, so later calls only toggle it.
    if (!palette)
        palette = new TOknoDiakrytyczne(settings, parent);
    palette->setVisible(!palette->isVisible());
}
