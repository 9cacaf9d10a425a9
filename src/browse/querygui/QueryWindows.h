#pragma once

#include "browse/query/QueryHistory.h"
#include "browse/query/QueryTexts.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Runs a query for a window: the full text and the history's description in, the remote
// collection's number out (none when the server refused it; the user has been told).
using QueryRunner = std::function<std::optional<int>(const QString &text, const QString &description)>;

// The sort choice of the query windows: "bez sortowania" and the catalogue's sort keys.
class SortChoice
{
public:
    static void fill(QComboBox *combo, const QStringList &keys, int chosen);
};

// "Zapytanie elementarne": patterns of one criterion combined with "lub", "i" and "oprócz".
class TOknoElementarne : public QDialog
{
    Q_OBJECT
public:
    // `earlier` are the window's own earlier expressions, newest last; `sortChoice` the shared
    // choice (0 = "bez sortowania"), updated when a query ran.
    TOknoElementarne(const QString &criterion, const QStringList &sortKeys, int &sortChoice, QStringList &earlier,
                     QueryRunner run, QWidget *parent = nullptr);

    QPlainTextEdit *patterns() const { return m_patterns; }
    QPlainTextEdit *expression() const { return m_expression; }
    QPushButton *button(const QString &caption) const;
    void choose(QueryTexts::Match match);

    // "OK": the query is run; the window closes when it succeeded.
    void accept() override;

private:
    void add(QueryTexts::Operator op);
    void recall();
    QueryTexts::Match match() const;
    QStringList patternLines() const;

    QString m_criterion;
    bool m_hasSortKeys;
    int &m_sortChoice;
    QStringList &m_earlier;
    qsizetype m_recall;
    QueryRunner m_run;
    QPlainTextEdit *m_patterns;
    QPlainTextEdit *m_expression;
    QButtonGroup *m_matches;
    QComboBox *m_sort;
};

// "Zapytanie złożone": a query typed, or earlier results combined by their numbers.
class TOknoZlozone : public QDialog
{
    Q_OBJECT
public:
    TOknoZlozone(QueryHistory &history, const QStringList &sortKeys, int &sortChoice, QueryRunner run,
                 QWidget *parent = nullptr);

    QListWidget *historyList() const { return m_list; }
    QLineEdit *edit() const { return m_edit; }
    // The double click's operator: 0 "lub", 1 "i" (the default), 2 "oprócz".
    void chooseOperator(int index);
    // A double click on a history line.
    void takeLine(int row);
    // "OK".
    void accept() override;

private:
    QueryHistory &m_history;
    bool m_hasSortKeys;
    int &m_sortChoice;
    QueryRunner m_run;
    QListWidget *m_list;
    QButtonGroup *m_operators;
    QComboBox *m_sort;
    QLineEdit *m_edit;
};

// "Dostępne filtry": the server's filter states, the fixed ones greyed.
class TOknoFiltrow : public QDialog
{
    Q_OBJECT
public:
    TOknoFiltrow(const QStringList &names, const QString &state, QWidget *parent = nullptr);
    // The new state, letter by letter from the boxes.
    QString state() const;
    QList<QCheckBox *> boxes() const { return m_boxes; }

private:
    std::vector<FilterStates::Filter> m_filters;
    QList<QCheckBox *> m_boxes;
};
