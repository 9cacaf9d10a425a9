#pragma once

#include "session/messages/MessageLayout.h"
#include "session/messages/MessagePresenter.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QList>

class QPushButton;

// Measures text as the message window draws it: word-wrapped, tabs expanded.
class FontTextMeasurer : public TextMeasurer
{
public:
    // The flags the window draws its text with; measuring and drawing must agree.
    static constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs;

    explicit FontTextMeasurer(const QFont &font) : m_font(font) {}
    QSize measure(const QString &text, int boxWidth) const override;

private:
    QFont m_font;
};

// The message's text, drawn with exactly the flags it was measured with.
class MessageText : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The modal message window of one request, built from its layout: icon, text and buttons. It
// closes with the answer code of the button pressed; Escape and the close box give
// Messages::kCancel.
class MessageWindow : public QDialog
{
public:
    explicit MessageWindow(const MessageRequest &request, QWidget *parent = nullptr);

    const MessageWindowLayout &windowLayout() const { return m_layout; }
    // In the order the layout gives them.
    const QList<QPushButton *> &buttons() const { return m_buttons; }
    QPushButton *defaultButton() const;
    QLabel *iconLabel() const { return m_icon; }
    QLabel *textLabel() const { return m_text; }

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    MessageWindowLayout m_layout;
    QLabel *m_icon = nullptr;
    MessageText *m_text = nullptr;
    QList<QPushButton *> m_buttons;
};

// Shows each request in a MessageWindow.
class WidgetMessagePresenter : public MessagePresenter
{
public:
    int present(MessageRequest &request) override;
};
