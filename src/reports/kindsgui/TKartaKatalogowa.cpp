/*
 * Splits the working file's lines into cards and shows each one as a fixed-size QLabel in a
 * scrolled column. cardsOf is used by the constructor and also by ReportKindWindows to refuse
 * files with no cards. print draws the cards from m_cards, not from the labels, two to a page.
 */
#include "reports/kindsgui/TKartaKatalogowa.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A card of 125 × 75 mm at 96 dots an inch.
constexpr int kCardWidth = 472;
// 125 mm is 4.92 in, × 96 is about 472; 75 mm gives about 283.
constexpr int kCardHeight = 283;
} // namespace

QList<QStringList> TKartaKatalogowa::cardsOf(const QStringList &lines)
{
    QList<QStringList> cards;
    QStringList current;
    for (const QString &line : lines) {
        // An empty line ends a card, and so does a rule of dashes under a heading.
        const QString bare = line.trimmed();
        // A rule needs three or more characters, all dashes after trimming: "--" stays in the
        // card, "---" ends it. Repeated separators make no empty cards, because an empty current
        // is never appended.
        if (bare.isEmpty() || (bare.size() >= 3 && bare.count(QLatin1Char('-')) == bare.size())) {
            if (!current.isEmpty())
                cards.append(current);
            current.clear();
            continue;
        }
        // The untrimmed line is kept, so leading blanks that line up columns survive.
        current.append(line);
    }
    // The last card is kept even when no blank line follows it.
    if (!current.isEmpty())
        cards.append(current);
    return cards;
}

TKartaKatalogowa::TKartaKatalogowa(const QStringList &lines, QWidget *parent)
    : QDialog(parent)
    , m_cards(cardsOf(lines))
{
    setWindowTitle(QStringLiteral("Karta katalogowa"));
    setModal(true);
    // Fixed pitch at 9 pt, the same font print uses.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);

    auto *column = new QWidget;
    column->setStyleSheet(QStringLiteral("background: #d8d8d0;"));
    auto *cards = new QVBoxLayout(column);
    cards->setSpacing(14);
    cards->setContentsMargins(14, 14, 14, 14);
    for (const QStringList &card : m_cards) {
        auto *label = new QLabel(card.join(QLatin1Char('\n')));
        label->setFont(font);
        // Plain text, so characters that look like markup are shown as they are.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Maximum width equals minimum width, so the width is fixed and only the height can grow
        // when longer text wraps.
        label->setMinimumSize(kCardWidth, kCardHeight);
        label->setMaximumWidth(kCardWidth);
        // White card, thin border, and the punched hole's place left free at the bottom.
        label->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; border: 1px solid #808080;"
                                            " padding: 14px 16px 36px 16px; }"));
        cards->addWidget(label, 0, Qt::AlignHCenter);
        m_labels.append(label);
    }
    cards->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    // With no horizontal bar, the column follows the viewport width while the cards keep their 472
    // px.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_print = new QPushButton(QStringLiteral("Drukuj"), this);
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, &TKartaKatalogowa::print);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Room for one card's width plus margins and about two cards' height.
    resize(kCardWidth + 80, 2 * kCardHeight + 120);
}

void TKartaKatalogowa::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter(&printer);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    // Device pixels per millimetre: at 1200 dpi about 47.2.
    const double mm = printer.resolution() / 25.4;
    const QSizeF card(125 * mm, 75 * mm);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    painter.setFont(font);
    for (int i = 0; i < m_cards.size(); ++i) {
        // Two cards to a page: a new page starts before cards 2, 4, 6 (counting from 0).
        if (i > 0 && i % 2 == 0)
            printer.newPage();
        // Centred across the page. The first card of a page is 10 mm from the top, and the second
        // 15 mm below the first, at 10 + 75 + 15 = 100 mm.
        const QRectF frame(QPointF((page.width() - card.width()) / 2, 10 * mm + (i % 2) * (card.height() + 15 * mm)), card);
        painter.drawRect(frame);
        // Text is inset 5 mm with 12 mm left free at the bottom, matching the on-screen padding.
        painter.drawText(frame.adjusted(5 * mm, 5 * mm, -5 * mm, -12 * mm), Qt::TextWordWrap, m_cards[i].join(QLatin1Char('\n')));
    }
}
