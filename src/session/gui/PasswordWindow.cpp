/*
 * Implements NewPasswordAsker as one reusable dialog. Each askNewPassword call relabels the field
 * and empties it, places and shows the window only if it is hidden, then spins a local QEventLoop
 * until answer or reject quits it. m_loop is the shared state: it is set only while a question
 * waits, answer does nothing without it, and reject and the destructor quit it. finishAsking hides
 * the window after an attempt, and whileBusy runs work under a busy cursor.
 */
#include "session/gui/PasswordWindow.h"

#include "session/widgets/BusyCursor.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

const QString PasswordWindow::kCaption = QStringLiteral("Zmień hasło");

PasswordWindow::PasswordWindow(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(kCaption);
    // The window is shown with show(), not exec(), so this attribute is what blocks input to the
    // other windows.
    setWindowModality(Qt::ApplicationModal);

    // The label is as wide as the longer question, so that the field does not move between them.
    m_label = new QLabel(PasswordChange::kRepeatLabel, this);
    m_label->setMinimumWidth(m_label->sizeHint().width());
    m_field = new QLineEdit(this);
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMinimumWidth(160);
    m_label->setBuddy(m_field);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    // Enter is the field's own: no button takes it from the dialog.
    m_ok->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(m_ok, 1, 0, 1, 2, Qt::AlignHCenter);
    m_ok->setFixedWidth(80);
    // Taken after the label's minimum width is set, so the fixed size fits the longer question.
    setFixedSize(sizeHint());

    connect(m_field, &QLineEdit::returnPressed, m_ok, &QPushButton::click);
    connect(m_ok, &QPushButton::clicked, this, [this] { answer(); });
}

PasswordWindow::~PasswordWindow()
{
    // Quitting lets a waiting askNewPassword return; it then sees the window gone and returns
    // nothing.
    if (m_loop)
        m_loop->quit();
}

std::optional<QString> PasswordWindow::askNewPassword(const QString &label)
{
    m_label->setText(label);
    m_field->clear();
    // On the second question of an attempt the window is already up, so it is neither moved nor
    // shown again.
    if (!isVisible()) {
        place();
        show();
    }
    activateWindow();
    m_field->setFocus();

    // Without this reset, a reject would leave the previous question's answer to be returned.
    m_answer.reset();
    QEventLoop loop;
    m_loop = &loop;
    // The QPointer becomes null if the window is deleted while the loop runs.
    const QPointer<PasswordWindow> alive(this);
    loop.exec(QEventLoop::DialogExec);
    if (!alive)
        return std::nullopt;
    // isAsking stays true until here, after the loop has returned.
    m_loop = nullptr;
    // OK gives the field's text, possibly an empty string; reject gives std::nullopt.
    return m_answer;
}

void PasswordWindow::finishAsking()
{
    m_field->clear();
    hide();
}

void PasswordWindow::whileBusy(const std::function<void()> &work)
{
    // The busy cursor lasts for the scope of busy, which covers the whole of work.
    BusyCursor busy(Qt::BusyCursor);
    work();
}

void PasswordWindow::reject()
{
    // Escape and the close button: the question is answered with nothing.
    m_answer.reset();
    m_field->clear();
    hide();
    if (m_loop)
        m_loop->quit();
}

void PasswordWindow::answer()
{
    // A click outside a question stores nothing.
    if (!m_loop)
        return;
    m_answer = m_field->text();
    m_loop->quit();
}

void PasswordWindow::place()
{
    QScreen *screen = m_openAt ? QGuiApplication::screenAt(*m_openAt) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    QRect client(QPoint(0, 0), size());
    // With no opening point and no valid area the window stays at 0,0.
    if (m_openAt)
        client.moveTopLeft(*m_openAt);
    else if (area.isValid())
        client.moveCenter(area.center());
    // Whole on the screen, however close to its edge the mouse was.
    if (area.isValid()) {
        client.moveLeft(std::clamp(client.left(), area.left(), std::max(area.left(), area.right() - client.width() + 1)));
        // Example: area top 0 and bottom 1039, window 100 high, top 1000: the bound is 1039 - 100
        // + 1 = 940, so top becomes 940.
        client.moveTop(std::clamp(client.top(), area.top(), std::max(area.top(), area.bottom() - client.height() + 1)));
    }
    setGeometry(client);
}
