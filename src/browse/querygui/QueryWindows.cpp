#include "browse/querygui/QueryWindows.h"

#include "session/messages/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace QueryTexts;

void SortChoice::fill(QComboBox *combo, const QStringList &keys, int chosen)
{
    combo->clear();
    combo->addItem(QStringLiteral("bez sortowania"));
    combo->addItems(keys);
    combo->setCurrentIndex(chosen >= 0 && chosen <= keys.size() ? chosen : 0);
}

namespace {

// The chosen key's name, empty for "bez sortowania".
QString sortKeyOf(const QComboBox *combo)
{
    return combo->currentIndex() > 0 ? combo->currentText() : QString();
}

QWidget *sortGroup(QComboBox *&combo, const QStringList &keys, int chosen, QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("Sortowanie wyniku"), parent);
    auto *row = new QHBoxLayout(group);
    combo = new QComboBox(group);
    SortChoice::fill(combo, keys, chosen);
    row->addWidget(combo);
    group->setVisible(!keys.isEmpty());
    return group;
}

} // namespace

// --- elementary ---------------------------------------------------------------------------------

TOknoElementarne::TOknoElementarne(const QString &criterion, const QStringList &sortKeys, int &sortChoice,
                                   QStringList &earlier, QueryRunner run, QWidget *parent)
    : QDialog(parent), m_criterion(criterion), m_hasSortKeys(!sortKeys.isEmpty()), m_sortChoice(sortChoice),
      m_earlier(earlier), m_recall(earlier.size() - 1), m_run(std::move(run))
{
    setWindowTitle(QStringLiteral("Szukaj wg \"") + criterion + u'"');
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Szukany tekst (alternatywy w kolejnych liniach):"), this));
    m_patterns = new QPlainTextEdit(this);
    m_patterns->setObjectName(QStringLiteral("patterns"));
    m_patterns->setMaximumHeight(90);
    layout->addWidget(m_patterns);

    auto *options = new QHBoxLayout;
    m_matches = new QButtonGroup(this);
    const std::pair<const char *, Match> matches[] = {{"Równy", Match::Equal}, {"Początek", Match::Beginning},
                                                      {"Słowo", Match::Word},  {"Liczba", Match::Number},
                                                      {"Wzorzec", Match::Pattern}};
    for (const auto &[caption, match] : matches) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), this);
        m_matches->addButton(radio, int(match));
        options->addWidget(radio);
    }
    choose(Match::Beginning);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, Operator> ops[] = {
        {"Poszerz (lub)", Operator::Or}, {"Zawęż (i)", Operator::And}, {"Zawęż (oprócz)", Operator::Except}};
    for (const auto &[caption, op] : ops) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(caption));
        const Operator chosen = op;
        connect(b, &QPushButton::clicked, this, [this, chosen] { add(chosen); });
        buttons->addWidget(b);
    }
    auto *previous = new QPushButton(QStringLiteral("Poprzednie"), this);
    previous->setObjectName(QStringLiteral("Poprzednie"));
    connect(previous, &QPushButton::clicked, this, &TOknoElementarne::recall);
    buttons->addWidget(previous);
    layout->addLayout(buttons);

    layout->addWidget(new QLabel(QStringLiteral("Wyrażenie wyszukiwawcze"), this));
    m_expression = new QPlainTextEdit(this);
    m_expression->setObjectName(QStringLiteral("expression"));
    m_expression->setMaximumHeight(70);
    layout->addWidget(m_expression);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(sortGroup(m_sort, sortKeys, sortChoice, this));
    bottom->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TOknoElementarne::accept);
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    resize(520, 360);
}

QPushButton *TOknoElementarne::button(const QString &caption) const
{
    return findChild<QPushButton *>(caption);
}

void TOknoElementarne::choose(Match match)
{
    m_matches->button(int(match))->setChecked(true);
}

Match TOknoElementarne::match() const
{
    return Match(m_matches->checkedId());
}

QStringList TOknoElementarne::patternLines() const
{
    return m_patterns->toPlainText().split(u'\n');
}

void TOknoElementarne::add(Operator op)
{
    ElementaryExpression expression;
    expression.setText(m_expression->toPlainText().remove(u'\n'));
    if (!expression.add(op, match(), patternLines()))
        return;
    m_patterns->clear();
    m_expression->setPlainText(expression.text());
}

void TOknoElementarne::recall()
{
    if (m_earlier.isEmpty())
        return;
    if (m_recall < 0 || m_recall >= m_earlier.size())
        m_recall = m_earlier.size() - 1;
    m_expression->setPlainText(m_earlier.at(m_recall));
    --m_recall;
}

void TOknoElementarne::accept()
{
    ElementaryExpression expression;
    expression.setText(m_expression->toPlainText().remove(u'\n'));
    if (expression.isBlank()) {
        expression.setText(QString());
        expression.addForOk(match(), patternLines());
        m_patterns->clear();
        m_expression->setPlainText(expression.text());
    }
    if (expression.isBlank())
        return;
    const QString query = sortPrefix(m_hasSortKeys, sortKeyOf(m_sort)) + criterionQuery(m_criterion, expression.text());
    const QString description = criterionQuery(m_criterion, expression.text());
    if (!m_run || !m_run(query, description))
        return;
    m_sortChoice = m_sort->currentIndex();
    m_earlier << expression.text();
    QDialog::accept();
}

// --- complex ------------------------------------------------------------------------------------

TOknoZlozone::TOknoZlozone(QueryHistory &history, const QStringList &sortKeys, int &sortChoice, QueryRunner run,
                           QWidget *parent)
    : QDialog(parent), m_history(history), m_hasSortKeys(!sortKeys.isEmpty()), m_sortChoice(sortChoice),
      m_run(std::move(run))
{
    setWindowTitle(QStringLiteral("Zapytanie złożone"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Lista wcześniejszych zapytań"), this));
    m_list = new QListWidget(this);
    m_list->addItems(history.lines());
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { takeLine(m_list->row(item)); });
    layout->addWidget(m_list, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(sortGroup(m_sort, sortKeys, sortChoice, this));
    auto *doubleClick = new QGroupBox(QStringLiteral("podwójne kliknięcie"), this);
    auto *radios = new QVBoxLayout(doubleClick);
    m_operators = new QButtonGroup(this);
    const char *captions[] = {"poszerzenie (\"lub\")", "zawężenie (\"i\")", "zawężenie (\"oprócz\")"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(captions[i]), doubleClick);
        m_operators->addButton(radio, i);
        radios->addWidget(radio);
    }
    chooseOperator(1);
    row->addWidget(doubleClick);
    layout->addLayout(row);

    layout->addWidget(new QLabel(QStringLiteral("Tekst zapytania (+ oznacza \"lub\", * oznacza \"i\", / oznacza \"oprócz\"):"), this));
    auto *bottom = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    bottom->addWidget(m_edit, 1);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TOknoZlozone::accept);
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    resize(560, 420);
}

void TOknoZlozone::chooseOperator(int index)
{
    m_operators->button(index)->setChecked(true);
}

void TOknoZlozone::takeLine(int row)
{
    if (row < 0 || row >= int(m_history.entries().size()))
        return;
    const Operator op = m_operators->checkedId() == 0 ? Operator::Or : m_operators->checkedId() == 1 ? Operator::And : Operator::Except;
    m_edit->setText(combineByNumber(m_edit->text(), op, QString::number(m_history.entries()[std::size_t(row)].number)));
}

void TOknoZlozone::accept()
{
    const QString text = m_edit->text();
    if (text.trimmed().isEmpty()) {
        Messages::showError(QStringLiteral("Wypełnij pole wyrażenia wyszukiwawczego"));
        return;
    }
    const QString query = sortPrefix(m_hasSortKeys, sortKeyOf(m_sort)) + text;
    if (!m_run || !m_run(query, text))
        return;
    m_sortChoice = m_sort->currentIndex();
    QDialog::accept();
}

// --- filters ------------------------------------------------------------------------------------

TOknoFiltrow::TOknoFiltrow(const QStringList &names, const QString &state, QWidget *parent)
    : QDialog(parent), m_filters(FilterStates::read(state, int(names.size())))
{
    setWindowTitle(QStringLiteral("Dostępne filtry"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    for (std::size_t i = 0; i < m_filters.size(); ++i) {
        auto *box = new QCheckBox(names[qsizetype(i)], this);
        box->setChecked(m_filters[i].on);
        box->setEnabled(m_filters[i].changeable);
        box->setMinimumHeight(18);
        m_boxes << box;
        layout->addWidget(box);
    }
    auto *set = new QPushButton(QStringLiteral("Ustaw"), this);
    set->setDefault(true);
    connect(set, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(set, 0, Qt::AlignRight);
}

QString TOknoFiltrow::state() const
{
    std::vector<FilterStates::Filter> filters = m_filters;
    for (std::size_t i = 0; i < filters.size(); ++i)
        filters[i].on = m_boxes[qsizetype(i)]->isChecked();
    return FilterStates::write(filters);
}
