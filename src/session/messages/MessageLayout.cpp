/*
 * Computes every position and caption of a message window from the request alone. layout picks the
 * caption and icon by kind, normalises the line ends, sizes the client area from the measured text
 * and the button rows, and then places the buttons that cellsOf lists for the kind. The grid
 * helpers map a cell to its answer code and back, and Messages uses gridCaption to report which
 * grid button was pressed.
 */
#include "session/messages/MessageLayout.h"

#include <algorithm>

namespace MessageLayout {
namespace {

constexpr int kButtonGap = 8;      // between two buttons of a row
constexpr int kRowPitch = 30;      // from one row of buttons to the next
constexpr int kMinTextHeight = 32; // the icon's height: a short text never makes the window lower
// Grid answers start at 3. With 3 columns, cell (0,0) answers 3 and cell (1,0) answers 6.
constexpr int kFirstGridAnswer = 3;

struct Caption {
    QString text;
    bool marked = false;
};

// A leading "*" marks the button that holds the focus.
Caption unmark(const QString &caption)
{
    // Only the first character is checked: "*Nie" gives "Nie" marked, and "**X" gives "*X" marked.
    if (caption.startsWith(QLatin1Char('*')))
        return {caption.mid(1), true};
    return {caption, false};
}

// The buttons of each form, row by row, with their answer codes; nothing for a missing grid cell.
struct Cell {
    int row = 0;
    int column = 0;
    QString caption; // as given, perhaps with "*"
    int answer = 0;
};

QList<Cell> cellsOf(const MessageRequest &request, int columns)
{
    const QString yes = QStringLiteral("Tak");
    const QString no = QStringLiteral("Nie");
    const QString accept = QStringLiteral("Akceptacja");
    const QString star = QStringLiteral("*");
    switch (request.kind) {
    case MessageRequest::Kind::Error:
    case MessageRequest::Kind::Warning:
    case MessageRequest::Kind::Information:
        return {{0, 0, accept, Messages::kOk}};
    case MessageRequest::Kind::WarningQuestion:
        // The third button's caption comes from the request, and pressing it answers kCancel.
        return {{0, 0, yes, Messages::kYes}, {0, 1, no, Messages::kNo}, {0, 2, request.extraButton, Messages::kCancel}};
    case MessageRequest::Kind::Question:
        // The star marks whichever of the two buttons matches defaultAnswer. With any other value,
        // neither button is marked.
        return {{0, 0, request.defaultAnswer == Messages::kYes ? star + yes : yes, Messages::kYes},
                {0, 1, request.defaultAnswer == Messages::kNo ? star + no : no, Messages::kNo}};
    case MessageRequest::Kind::ButtonGrid: {
        QList<Cell> cells;
        for (int row = 0; row < request.buttons.size(); ++row) {
            const QStringList &captions = request.buttons.at(row);
            for (int column = 0; column < captions.size(); ++column)
                cells.append({row, column, captions.at(column), gridAnswer(columns, row, column)});
        }
        return cells;
    }
    }
    // Reached only for a kind the switch does not list; such a window has no buttons.
    return {};
}

} // namespace

QPair<QString, QString> splitCaption(const QString &captionAndText)
{
    // Only the first bar splits: "A|B|C" gives caption "A" and message "B|C".
    const qsizetype bar = captionAndText.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {QString(), captionAndText};
    return {captionAndText.left(bar), captionAndText.mid(bar + 1)};
}

int gridColumns(const QList<QStringList> &rows)
{
    qsizetype longest = 0;
    for (const QStringList &row : rows)
        longest = std::max(longest, row.size());
    // An empty grid gives 0 columns.
    return static_cast<int>(longest);
}

int gridAnswer(int columns, int row, int column)
{
    // For example, 3 columns, row 1, column 2 gives 3*1+2+3 = 8.
    return columns * row + column + kFirstGridAnswer;
}

QString gridCaption(const QList<QStringList> &rows, int answer)
{
    const int columns = gridColumns(rows);
    // This is the inverse of gridAnswer. Code 8 with 3 columns gives value 5, so row 1 and column
    // 2. Codes below 3 and an empty grid give an empty caption.
    if (answer < kFirstGridAnswer || columns == 0)
        return QString();
    const int value = answer - kFirstGridAnswer;
    const int row = value / columns;
    const int column = value % columns;
    // A code that falls past a short row's end, or below the last row, names no button.
    if (row >= rows.size() || column >= rows.at(row).size())
        return QString();
    return rows.at(row).at(column);
}

QString windowCaption(const MessageRequest &request)
{
    switch (request.kind) {
    case MessageRequest::Kind::Error:
        return QStringLiteral("Błąd!");
    case MessageRequest::Kind::Warning:
    case MessageRequest::Kind::Information:
        return QStringLiteral("Komunikat");
    case MessageRequest::Kind::WarningQuestion:
        return QStringLiteral("Ostrzeżenie!");
    case MessageRequest::Kind::Question:
        return QStringLiteral("Pytanie");
    case MessageRequest::Kind::ButtonGrid:
        return splitCaption(request.text).first;
    }
    return QString();
}

Messages::Icon windowIcon(const MessageRequest &request)
{
    switch (request.kind) {
    case MessageRequest::Kind::Error:
        return Messages::Icon::Error;
    case MessageRequest::Kind::Warning:
    case MessageRequest::Kind::WarningQuestion:
        return Messages::Icon::Warning;
    case MessageRequest::Kind::Information:
        return Messages::Icon::Information;
    case MessageRequest::Kind::Question:
        return request.icon;
    case MessageRequest::Kind::ButtonGrid:
        return Messages::Icon::Question;
    }
    // This fallback for unknown kinds matches the icon's default in MessageWindowLayout.
    return Messages::Icon::Error;
}

MessageWindowLayout layout(const MessageRequest &request, const TextMeasurer &measurer, int screenWidth)
{
    MessageWindowLayout window;
    window.caption = windowCaption(request);
    window.icon = windowIcon(request);

    QString message = request.kind == MessageRequest::Kind::ButtonGrid ? splitCaption(request.text).second : request.text;
    // CR LF is replaced before lone CRs, so each CR LF becomes one "\n", not two.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    window.message = message;

    switch (request.kind) {
    case MessageRequest::Kind::WarningQuestion:
        window.columns = 3;
        break;
    case MessageRequest::Kind::Question:
        window.columns = 2;
        break;
    case MessageRequest::Kind::ButtonGrid:
        window.columns = gridColumns(request.buttons);
        window.rows = static_cast<int>(request.buttons.size());
        window.buttonWidth = request.buttonWidth > 0 ? request.buttonWidth : kDefaultButtonWidth;
        break;
    // The other kinds keep the struct's defaults: 1 column, 1 row, 80 pixels.
    default:
        break;
    }
    const int columns = window.columns;
    const int rows = window.rows;
    const int width = window.buttonWidth;

    const QSize text = measurer.measure(message, screenWidth / 2);
    // For example, text 200 wide gives 200+66+16 = 282, and 2 columns of 80 give 2*88+24 = 200, so
    // the width is 282.
    window.client.setWidth(std::max(text.width() + kLabelLeft + 16, columns * (width + kButtonGap) + 24));
    // For example, a text 20 high with 1 row gives 16+32+30+26 = 104, because a short text still
    // takes the icon's 32 pixels.
    window.client.setHeight(kLabelTop + std::max(text.height(), kMinTextHeight) + rows * kRowPitch + 26);
    window.iconRect = QRect(kIconLeft, kIconTop, kIconSize, kIconSize);
    window.labelRect = QRect(QPoint(kLabelLeft, kLabelTop), text);

    // The buttons are centred as a block; the last row ends 16 pixels above the bottom edge.
    const int blockLeft = (window.client.width() - columns * width - (columns - 1) * kButtonGap) / 2;
    int marked = -1;
    for (const Cell &cell : cellsOf(request, columns)) {
        const Caption caption = unmark(cell.caption);
        MessageWindowLayout::Button button;
        button.caption = caption.text;
        button.answer = cell.answer;
        // The last row's top is height-40, so in a window 104 high a button spans 64 to 88, ending
        // 16 above the bottom. Each earlier row sits 30 pixels higher.
        const int top = window.client.height() - 40 - (rows - 1 - cell.row) * kRowPitch;
        const int left = blockLeft + cell.column * (width + kButtonGap);
        button.rect = QRect(left, top, width, kButtonHeight);
        // Only the first starred button becomes the default; later stars are just dropped from the
        // captions.
        if (caption.marked && marked < 0) {
            marked = static_cast<int>(window.buttons.size());
            button.isDefault = true;
        }
        window.buttons.append(button);
    }
    // Without a marked button, the first button listed comes first in the tab order.
    window.firstInTabOrder = std::max(marked, 0);
    return window;
}

} // namespace MessageLayout
