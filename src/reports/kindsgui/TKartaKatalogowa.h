#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QScrollArea;
class QLabel;

// The catalogue card window "Karta katalogowa": the working file's lines as catalogue cards,
// one white 125 × 75 mm card for every run of lines up to an empty line (or a rule of dashes), in a fixed-pitch font,
// one under the other in a scrolled column; "Drukuj" prints them, two a page, "Zamknij" closes.
class TKartaKatalogowa : public QDialog
{
    Q_OBJECT
public:
    explicit TKartaKatalogowa(const QStringList &lines, QWidget *parent = nullptr);

    // The cards: each a run of lines that are neither empty nor a rule of dashes.
    static QList<QStringList> cardsOf(const QStringList &lines);
    const QList<QStringList> &cards() const { return m_cards; }
    QList<QLabel *> cardLabels() const { return m_labels; }
    QPushButton *printButton() const { return m_print; }

private:
    void print();

    QList<QStringList> m_cards;
    QList<QLabel *> m_labels;
    QPushButton *m_print = nullptr;
};
