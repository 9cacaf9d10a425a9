#pragma once

#include "browse/query/QueryHistory.h"
#include "browse/query/QueryTexts.h"
#include "act/ActProgram.h"

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class my_formular;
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

    // "Zapisz do pliku": where the query (with its sort prefix) is kept as a query file; unset,
    // the button is not shown.
    void setSaver(std::function<void(const QString &query)> saver);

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
    std::function<void(const QString &)> m_saver;
    QPushButton *m_save = nullptr;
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

// One criterion of the criteria window, as the window needs it.
struct CriterionChoice {
    QString name;
    bool index = false;       // of type "INDEX"
    QString authorityFile;    // "khw": the authority file its headings come from, or empty
    bool withParameters = false;
    // The catalogue's very first criterion, when it is not an index one and has a form: the
    // form is edited in the window itself, its programs answering.
    std::shared_ptr<const my_formular> form;
    Act::Sections programs;
};

// "Dostępne kryteria": one panel a criterion (an index item: a text and its match; a choice
// item: chosen or not, with its parameters), the filters first when the catalogue has any. Each
// item keeps its state by criterion name between runs.
class TOknoKryteriow : public QDialog
{
    Q_OBJECT
public:
    // `states` holds each criterion's last state ("C.1|text|C.2|code|", "||", or parameter
    // pairs); `askParameters` asks a criterion's parameters (its parameter window), giving the
    // pairs or nothing; `filters` opens the filter window and gives the new summary, or nothing.
    TOknoKryteriow(const std::vector<CriterionChoice> &criteria, const QStringList &sortKeys, int sortChoice,
                   QHash<QString, QString> &states, std::function<std::optional<QString>(const QString &criterion)> askParameters,
                   std::function<std::optional<QString>()> filters, const QString &filterSummary, QWidget *parent = nullptr);
    ~TOknoKryteriow() override;

    // After "Wykonaj": the query (with its sort prefix), none when no item gave a part.
    QString query() const { return m_query; }
    int sortChoice() const { return m_sortChoice; }

    // The items' controls, for tests: the index item's text and match, a choice item's buttons.
    QLineEdit *textOf(const QString &criterion) const;
    QComboBox *matchOf(const QString &criterion) const;
    QPushButton *chooseButton(const QString &criterion) const;
    QPushButton *authorityButton(const QString &criterion) const;
    void execute();

    // Looks a heading up in a criterion's authority file, starting at the text; none when the
    // user chose nothing. Without it the index items' authority buttons say there is no file.
    using HeadingLookUp = std::function<std::optional<QString>(const QString &authorityFile, const QString &text)>;
    void setHeadingLookUp(HeadingLookUp lookUp) { m_lookUpHeading = std::move(lookUp); }
    // The form program services the criteria's programs reach through EXTERNAL.
    void setFormServices(std::function<QString(const QString &)> services) { m_formServices = std::move(services); }

private:
    struct Item;
    std::vector<std::unique_ptr<Item>> m_items;
    QHash<QString, QString> &m_states;
    std::function<std::optional<QString>(const QString &)> m_askParameters;
    HeadingLookUp m_lookUpHeading;
    std::function<QString(const QString &)> m_formServices;
    bool m_hasSortKeys;
    QStringList m_sortKeys;
    QComboBox *m_sort = nullptr;
    QString m_query;
    int m_sortChoice = 0;
};
