#pragma once

#include "session/messages/MessageRequest.h"

#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>

// Measures text as the message window will draw it. The window's font lives in the widget layer;
// the layout only needs the size the text takes.
class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // The size of the text word-wrapped, with tabs expanded, in a box `boxWidth` pixels wide.
    virtual QSize measure(const QString &text, int boxWidth) const = 0;
};

// Where everything of one message window goes, in client coordinates (pixels).
struct MessageWindowLayout {
    struct Button {
        QString caption; // without a leading "*"
        int answer = 0;
        QRect rect;
        bool isDefault = false; // holds the focus and answers Enter
    };

    QString caption;
    Messages::Icon icon = Messages::Icon::Error;
    QString message; // as drawn: line ends are plain "\n"
    QSize client;
    QRect iconRect;
    QRect labelRect;
    int columns = 1;
    int rows = 1;
    int buttonWidth = 80;
    QList<Button> buttons; // in the order they were given
    // The button that comes first in the tab order: the one marked with "*", otherwise the first.
    int firstInTabOrder = 0;
};

// Builds the message window of a request. Pure: it draws nothing and asks nobody.
namespace MessageLayout {

constexpr int kIconLeft = 16;
constexpr int kIconTop = 16;
constexpr int kIconSize = 32;
constexpr int kLabelLeft = 66;
constexpr int kLabelTop = 16;
constexpr int kDefaultButtonWidth = 80;
constexpr int kButtonHeight = 24;

// The window for the request on a screen `screenWidth` pixels wide (the text wraps at half of it).
MessageWindowLayout layout(const MessageRequest &request, const TextMeasurer &measurer, int screenWidth);

// The button grid's text split at its first "|": the window caption and the message. Without a
// "|" the caption is empty and the whole text is the message.
QPair<QString, QString> splitCaption(const QString &captionAndText);

// The number of columns of a button grid: its longest row.
int gridColumns(const QList<QStringList> &rows);

// The answer code of the grid button in row `row` and column `column` (both from 0).
int gridAnswer(int columns, int row, int column);

// The caption of the grid button that gave the answer, as the caller passed it; empty for
// Messages::kCancel and for any code that names no button.
QString gridCaption(const QList<QStringList> &rows, int answer);

// The window caption and icon of each call form.
QString windowCaption(const MessageRequest &request);
Messages::Icon windowIcon(const MessageRequest &request);

} // namespace MessageLayout
