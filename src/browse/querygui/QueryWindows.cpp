/*
 * Builds the search dialogs on top of QueryTexts. The elementary window grows one criterion's
 * expression from pattern lines, the complex window combines history entries by their numbers, the
 * filter window is a checklist, and the criteria window shows one panel per criterion. The
 * elementary and complex windows hand the query and its description to a QueryRunner, close only
 * when it returns true, and then write the sort choice back through the caller's int reference.
 * The criteria window instead writes each panel's state into the caller's hash and keeps the built
 * query in m_query when Wykonaj is pressed. Each window has the same sort combo, where index 0
 * means no sorting.
 */
#include "browse/querygui/QueryWindows.h"

#include "records/editors/ParameterValues.h"
#include "records/form/FormItems.h"
#include "records/gui/EditorBuilder.h"
#include "records/gui/ParameterProgramsHost.h"
#include "records/gui/my_editor.h"
#include "records/model/my_record.h"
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
#include <QStyle>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace QueryTexts;

// Index 0 is always "bez sortowania", so key k sits at combo index k+1. chosen is a combo index,
// so any value from 0 to keys.size() is valid; -1 or keys.size()+1 falls back to 0.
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
    // Index 0 maps to an empty key, which sortPrefix turns into SORTUJ "".
    return combo->currentIndex() > 0 ? combo->currentText() : QString();
}

// combo is a reference to a pointer so that the caller's member is set. Without keys the group is
// hidden, but the combo still exists, so later reads of the sort index stay valid.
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
    // m_recall starts at the newest earlier expression. sortChoice and earlier are held by
    // reference and are written only after a successful accept.
    setWindowTitle(QStringLiteral("Szukaj wg \"") + criterion + u'"');
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Szukany tekst (alternatywy w kolejnych liniach):"), this));
    m_patterns = new QPlainTextEdit(this);
    m_patterns->setObjectName(QStringLiteral("patterns"));
    m_patterns->setMaximumHeight(90);
    layout->addWidget(m_patterns);

    auto *options = new QHBoxLayout;
    m_matches = new QButtonGroup(this);
    // Each radio's id in the button group is its enum value, so match() can turn checkedId back
    // into a Match.
    const std::pair<const char *, Match> matches[] = {{"Równy", Match::Equal}, {"Początek", Match::Beginning},
                                                      {"Słowo", Match::Word},  {"Liczba", Match::Number},
                                                      {"Wzorzec", Match::Pattern}};
    for (const auto &[caption, match] : matches) {
        auto *radio = new QRadioButton(QString::fromUtf8(caption), this);
        m_matches->addButton(radio, int(match));
        options->addWidget(radio);
    }
    // Beginning is checked before the window shows, so match() always has a checked radio to read.
    choose(Match::Beginning);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, Operator> ops[] = {
        {"Poszerz (lub)", Operator::Or}, {"Zawęż (i)", Operator::And}, {"Zawęż (oprócz)", Operator::Except}};
    for (const auto &[caption, op] : ops) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(caption));
        // Each button's lambda captures its own operator by value.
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

// Looks up by objectName. The operator buttons use their captions as names, and so do Poprzednie
// and OK.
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
    // Each line of the pattern memo is one alternative; empty lines are skipped when the part is
    // built.
    return m_patterns->toPlainText().split(u'\n');
}

// Line breaks are removed from the shown expression before appending, so a typed line break cannot
// split the text sent to the server. The patterns are cleared only when something was added;
// otherwise both memos keep their text.
void TOknoElementarne::add(Operator op)
{
    ElementaryExpression expression;
    expression.setText(m_expression->toPlainText().remove(u'\n'));
    if (!expression.add(op, match(), patternLines()))
        return;
    m_patterns->clear();
    m_expression->setPlainText(expression.text());
}

// Steps backwards through the earlier expressions, one per click, and wraps to the newest after
// the oldest. With three entries, clicks show 2, 1, 0, then 2 again.
void TOknoElementarne::recall()
{
    if (m_earlier.isEmpty())
        return;
    // Also resets when the list has changed size since the last click.
    if (m_recall < 0 || m_recall >= m_earlier.size())
        m_recall = m_earlier.size() - 1;
    m_expression->setPlainText(m_earlier.at(m_recall));
    --m_recall;
}

// On a blank expression, OK joins the pattern lines with LUB and shows the result, so typing
// patterns and pressing OK runs them directly.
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
    // Still blank when no pattern line held text, so nothing is run and the window stays open.
    if (expression.isBlank())
        return;
    const QString query = sortPrefix(m_hasSortKeys, sortKeyOf(m_sort)) + criterionQuery(m_criterion, expression.text());
    // The description for the history has no sort prefix.
    const QString description = criterionQuery(m_criterion, expression.text());
    // When the runner refuses, the window stays open, and neither the sort choice nor the
    // expression is recorded.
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
    // history is held by reference. The list shows history.lines(), and a double-clicked row is
    // taken as the same index into history.entries().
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
    // Radio ids 0, 1 and 2 stand for Or, And and Except, as takeLine maps them.
    const char *captions[] = {"poszerzenie (\"lub\")", "zawężenie (\"i\")", "zawężenie (\"oprócz\")"};
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(QString::fromUtf8(captions[i]), doubleClick);
        m_operators->addButton(radio, i);
        radios->addWidget(radio);
    }
    // The "i" (And) radio is checked by default.
    chooseOperator(1);
    row->addWidget(doubleClick);
    layout->addLayout(row);

    layout->addWidget(new QLabel(QStringLiteral("Tekst zapytania (+ oznacza \"lub\", * oznacza \"i\", / oznacza \"oprócz\"):"), this));
    auto *bottom = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    bottom->addWidget(m_edit, 1);
    m_save = new QPushButton(QStringLiteral("Zapisz do pliku"), this);
    // The button stays hidden until setSaver supplies a saver.
    m_save->setVisible(false);
    // The saver receives the sort prefix followed by the edit text passed through
    // m_history.withQueryTexts; a blank edit shows an error instead.
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_edit->text().trimmed().isEmpty()) {
            Messages::showError(QStringLiteral("Wypełnij pole wyrażenia wyszukiwawczego"));
            return;
        }
        if (m_saver)
            m_saver(sortPrefix(m_hasSortKeys, sortKeyOf(m_sort)) + m_history.withQueryTexts(m_edit->text()));
    });
    bottom->addWidget(m_save);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TOknoZlozone::accept);
    bottom->addWidget(ok);
    layout->addLayout(bottom);
    resize(560, 420);
}

// An empty function hides the button again.
void TOknoZlozone::setSaver(std::function<void(const QString &)> saver)
{
    m_saver = std::move(saver);
    m_save->setVisible(bool(m_saver));
}

void TOknoZlozone::chooseOperator(int index)
{
    m_operators->button(index)->setChecked(true);
}

void TOknoZlozone::takeLine(int row)
{
    // Rows outside the history's entries are ignored, which guards against a list that is out of
    // step with the history.
    if (row < 0 || row >= int(m_history.entries().size()))
        return;
    const Operator op = m_operators->checkedId() == 0 ? Operator::Or : m_operators->checkedId() == 1 ? Operator::And : Operator::Except;
    // Example: edit 2, Or, entry number 5 gives (2)+5; an empty edit simply becomes 5.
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
    // The typed text is both the query body and its description. The window closes and stores the
    // sort choice only when the runner accepts.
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
    // One check box per filter read from state, captioned by the name at the same index. A filter
    // that cannot be changed is shown but disabled.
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

// Works on a copy, so every field except on is kept from what was read, and the window's own
// m_filters stays unchanged.
QString TOknoFiltrow::state() const
{
    std::vector<FilterStates::Filter> filters = m_filters;
    for (std::size_t i = 0; i < filters.size(); ++i)
        filters[i].on = m_boxes[qsizetype(i)]->isChecked();
    return FilterStates::write(filters);
}

// --- criteria -----------------------------------------------------------------------------------

namespace {

// Pairs of server code and caption. The code becomes the combo item's data and the caption its
// text. POCZĄTEK comes first, so index 0, the fallback, matches the beginning of the field.
const QString kMatchList = QStringLiteral("POCZĄTEK|początek pola|SŁOWO|początek słowa|LICZBA|liczba od-do|RÓWNY|pełne pole|WZORZEC|wzorzec tekstu|");

// Reads state as identifier|value pairs and returns the first matching value, or empty when the
// name is absent. Example: "C.1|abc|C.2|SŁOWO|" with C.2 gives SŁOWO.
QString stateValue(const QString &state, const QString &name)
{
    const QStringList items = state.split(u'|');
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        if (items[i] == name)
            return items[i + 1];
    return {};
}

} // namespace

// One panel's widgets and state. A form criterion uses record, host and editors; an index
// criterion uses edit, match, clear and authority; a choice criterion uses edit, choose and clear.
// The pointers a kind does not use stay null.
struct TOknoKryteriow::Item {
    CriterionChoice criterion;
    // The form item: its scratch record, its programs and editors.
    std::unique_ptr<my_record> record;
    std::unique_ptr<ParameterProgramsHost> host;
    std::unique_ptr<my_editor> editors;
    QLineEdit *edit = nullptr;     // index item's text, or the choice item's grey edit
    QComboBox *match = nullptr;    // index item
    QPushButton *choose = nullptr; // choice item's "szczegol.bmp"
    QPushButton *clear = nullptr;  // "usun.bmp"
    QPushButton *authority = nullptr; // index item's "khw.bmp"
    QString chosenState;           // choice item: "" not chosen, "||" chosen, or parameter pairs
};

// states maps each criterion name to its saved state and is overwritten by execute. askParameters
// serves the choice panels and filters serves the Filtr panel, and each gives nothing when it
// returns nullopt. sortChoice arrives by value, so execute does not write the choice into the
// caller's variable.
TOknoKryteriow::TOknoKryteriow(const std::vector<CriterionChoice> &criteria, const QStringList &sortKeys, int sortChoice,
                               QHash<QString, QString> &states,
                               std::function<std::optional<QString>(const QString &)> askParameters,
                               std::function<std::optional<QString>()> filters, const QString &filterSummary, QWidget *parent)
    : QDialog(parent), m_states(states), m_askParameters(std::move(askParameters)), m_hasSortKeys(!sortKeys.isEmpty()),
      m_sortKeys(sortKeys), m_sortChoice(sortChoice)
{
    setWindowTitle(QStringLiteral("Dostępne kryteria"));
    auto *outer = new QVBoxLayout(this);
    // The panels scroll when the screen is not high enough for them all.
    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *panels = new QWidget(area);
    auto *layout = new QVBoxLayout(panels);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    area->setWidget(panels);
    outer->addWidget(area, 1);
    // Gives the small icon and "…" buttons a fixed narrow width.
    const auto small = [](QPushButton *button) {
        button->setFixedWidth(28);
        return button;
    };
    // The caption is bold through the group box font, which Qt passes on to child widgets;
    // plainFont undoes this on the edits and combos.
    const auto panel = [panels, layout](const QString &caption) {
        auto *box = new QGroupBox(caption, panels);
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        box->setMinimumWidth(410);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(6, 2, 6, 4);
        layout->addWidget(box);
        return row;
    };
    const auto plainFont = [](QWidget *w) {
        QFont font = w->font();
        font.setBold(false);
        w->setFont(font);
    };

    // The Filtr panel appears only when a filters callback is given. Its summary changes only when
    // the callback returns a value.
    if (filters) {
        QHBoxLayout *row = panel(QStringLiteral("Filtr"));
        auto *shown = new QLineEdit(filterSummary, this);
        shown->setReadOnly(true);
        shown->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; }"));
        plainFont(shown);
        row->addWidget(shown, 1);
        auto *details = small(new QPushButton(QStringLiteral("…"), this));
        details->setToolTip(QStringLiteral("Dostępne filtry"));
        connect(details, &QPushButton::clicked, this, [filters, shown] {
            if (const std::optional<QString> summary = filters())
                shown->setText(*summary);
        });
        row->addWidget(details);
    }

    for (const CriterionChoice &criterion : criteria) {
        auto item = std::make_unique<Item>();
        item->criterion = criterion;
        QHBoxLayout *row = panel(criterion.name);
        const QString state = states.value(criterion.name);
        Item *raw = item.get();
        if (criterion.form) {
            // The criterion's form over a scratch record that starts from its last state.
            auto *page = new QWidget(this);
            // A fresh record per panel, seeded from the saved state, so editing the form does not
            // touch any other record.
            item->record = std::make_unique<my_record>();
            for (const auto &[variable, value] : ParameterValues::read(state))
                item->record->set_value(variable, value);
            item->host = std::make_unique<ParameterProgramsHost>(criterion.programs);
            // Captures this rather than the callback, so a m_formServices set after construction
            // is still used; without one, requests get an empty answer.
            item->host->external = [this](const QString &request) {
                return m_formServices ? m_formServices(request) : QString();
            };
            item->editors = EditorBuilder::buildRoot(*criterion.form, page, *item->record, *item->host);
            // The editors are handed back to the host after they are built, since the host can
            // only reach them once they exist.
            item->host->setRoot(item->editors.get());
            // The minimum size covers every child editor, so the scroll area gives the form room
            // instead of squeezing it.
            const QRect used = page->childrenRect();
            page->setMinimumSize(used.right() + 4, used.bottom() + 4);
            row->addWidget(page, 1);
        } else if (criterion.index) {
            item->edit = new QLineEdit(this);
            plainFont(item->edit);
            QString text = stateValue(state, QStringLiteral("C.1"));
            // The state stores a bar in the text as two backslashes, so that the pair list stays
            // parseable; they are turned back into a bar here.
            item->edit->setText(text.replace(QStringLiteral("\\\\"), QStringLiteral("|")));
            row->addWidget(item->edit, 1);
            item->clear = small(new QPushButton(QStringLiteral("×"), this));
            item->clear->setToolTip(QStringLiteral("Wyczyść"));
            connect(item->clear, &QPushButton::clicked, item->edit, &QLineEdit::clear);
            connect(item->edit, &QLineEdit::textChanged, item->clear,
                    [raw](const QString &now) { raw->clear->setVisible(!now.trimmed().isEmpty()); });
            // Set by hand because the saved text was filled in before textChanged was connected.
            item->clear->setVisible(!item->edit->text().trimmed().isEmpty());
            row->addWidget(item->clear);
            // The search bar's picture for the same look-up.
            item->authority = small(new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), this));
            item->authority->setToolTip(QStringLiteral("Kartoteka wzorcowa"));
            // Needs both the criterion's authority file and a look-up callback. A found heading
            // replaces the text, and focus returns to the edit either way.
            connect(item->authority, &QPushButton::clicked, this, [this, raw] {
                if (raw->criterion.authorityFile.isEmpty() || !m_lookUpHeading) {
                    Messages::showError(QStringLiteral("Brak kartoteki wzorcowej"));
                    return;
                }
                if (const std::optional<QString> heading = m_lookUpHeading(raw->criterion.authorityFile, raw->edit->text()))
                    raw->edit->setText(*heading);
                raw->edit->setFocus();
            });
            row->addWidget(item->authority);
            item->match = new QComboBox(this);
            plainFont(item->match);
            const QStringList pairs = kMatchList.split(u'|');
            for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
                item->match->addItem(pairs[i + 1], pairs[i]);
            // Restores the match by its code from C.2; an unknown or missing code falls back to
            // index 0.
            const int stored = item->match->findData(stateValue(state, QStringLiteral("C.2")));
            item->match->setCurrentIndex(stored >= 0 ? stored : 0);
            row->addWidget(item->match);
        } else {
            item->edit = new QLineEdit(this);
            item->edit->setReadOnly(true);
            item->edit->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; }"));
            plainFont(item->edit);
            row->addWidget(item->edit, 1);
            item->choose = small(new QPushButton(QStringLiteral("…"), this));
            item->choose->setToolTip(QStringLiteral("Wybierz"));
            item->clear = small(new QPushButton(QStringLiteral("×"), this));
            item->clear->setToolTip(QStringLiteral("Usuń wybór"));
            // Renders chosenState. Empty shows "nie wybrane", a criterion without parameters shows
            // "wybrane", and otherwise each value is shown in quotes: "A|x|B|y|" becomes "x" "y".
            // The clear button is visible only while something is chosen.
            const auto show = [raw] {
                QString text;
                if (raw->chosenState.isEmpty())
                    text = QStringLiteral("nie wybrane");
                else if (!raw->criterion.withParameters)
                    text = QStringLiteral("wybrane");
                else {
                    const QStringList pairs = raw->chosenState.split(u'|');
                    for (qsizetype i = 1; i < pairs.size(); i += 2)
                        text += u'"' + pairs[i] + QStringLiteral("\" ");
                }
                raw->edit->setText(text);
                raw->clear->setVisible(!raw->chosenState.isEmpty());
            };
            item->chosenState = state;
            connect(item->choose, &QPushButton::clicked, this, [this, raw, show] {
                // A criterion without parameters is marked chosen with "||". With parameters, the
                // state is replaced only when askParameters returns a value, so a cancelled window
                // keeps the earlier choice.
                if (!raw->criterion.withParameters) {
                    raw->chosenState = QStringLiteral("||");
                } else if (m_askParameters) {
                    if (const std::optional<QString> pairs = m_askParameters(raw->criterion.name))
                        raw->chosenState = *pairs;
                }
                show();
            });
            connect(item->clear, &QPushButton::clicked, this, [raw, show] {
                raw->chosenState.clear();
                show();
            });
            show();
            row->addWidget(item->choose);
            row->addWidget(item->clear);
        }
        m_items.push_back(std::move(item));
    }

    layout->addStretch();
    // Makes the panels' size hint current before it is used for the height.
    panels->adjustSize();
    // As high as the panels, within the screen.
    const int screenHeight = screen() ? screen()->availableGeometry().height() : 768;
    // Height is the panels plus 90 for the bottom row and margins, capped at the screen height
    // minus 60; 768 stands in when there is no screen.
    resize(460, std::min(panels->sizeHint().height() + 90, screenHeight - 60));
    auto *bottom = new QHBoxLayout;
    outer->addLayout(bottom);
    bottom->addWidget(sortGroup(m_sort, sortKeys, sortChoice, this));
    bottom->addStretch();
    auto *run = new QPushButton(QStringLiteral("Wykonaj"), this);
    run->setDefault(true);
    connect(run, &QPushButton::clicked, this, &TOknoKryteriow::execute);
    bottom->addWidget(run);
}

// Defined here, where Item is a complete type, so that the unique_ptr<Item> objects can be
// destroyed.
TOknoKryteriow::~TOknoKryteriow() = default;

// Returns the first panel with that name, or nullptr. An index or choice panel has an edit, but a
// form panel's edit is null.
QLineEdit *TOknoKryteriow::textOf(const QString &criterion) const
{
    for (const auto &item : m_items)
        if (item->criterion.name == criterion)
            return item->edit;
    return nullptr;
}

// Only index panels have a match combo; the others return null.
QComboBox *TOknoKryteriow::matchOf(const QString &criterion) const
{
    for (const auto &item : m_items)
        if (item->criterion.name == criterion)
            return item->match;
    return nullptr;
}

// Only choice panels have a choose button.
QPushButton *TOknoKryteriow::chooseButton(const QString &criterion) const
{
    for (const auto &item : m_items)
        if (item->criterion.name == criterion)
            return item->choose;
    return nullptr;
}

// Only index panels have an authority button.
QPushButton *TOknoKryteriow::authorityButton(const QString &criterion) const
{
    for (const auto &item : m_items)
        if (item->criterion.name == criterion)
            return item->authority;
    return nullptr;
}

// Every panel's state is written into m_states, even when it adds no query part, so a cleared
// panel also clears its saved state.
void TOknoKryteriow::execute()
{
    QStringList parts;
    for (const auto &item : m_items) {
        const QString &name = item->criterion.name;
        if (item->criterion.form) {
            // The editors are stored into the record before the WYKONAJ action runs, so the form's
            // programs see the current values and can change them before they are read.
            item->editors->store();
            item->host->editorEvent(EditorHost::Event::Action, *item->record, QStringLiteral("WYKONAJ"));
            // Keeps only the variables the form names, and of those only the ones with values;
            // with none left the state is empty and no part is added.
            const ParameterValues::Entries bound = ParameterValues::boundBy(ParameterValues::of(*item->record),
                                                                            item->criterion.form->variableNames(QString()));
            ParameterValues::Entries shown;
            for (const auto &entry : bound)
                if (!entry.second.isEmpty())
                    shown.push_back(entry);
            const QString state = shown.empty() ? QString() : ParameterValues::write(shown);
            m_states.insert(name, state);
            if (!state.isEmpty())
                parts << u'"' + name + QStringLiteral("\" ") + QueryTexts::quotedParameterList(state);
        } else if (item->criterion.index) {
            const QString text = item->edit->text();
            const QString code = item->match->currentData().toString();
            QString kept = text;
            // Bars in the text are saved as two backslashes to keep the state a valid pair list.
            // The query part uses the raw text, which indexItemPart escapes. Example: a|b with
            // SŁOWO is saved as C.1|a\\b|C.2|SŁOWO|.
            kept.replace(QStringLiteral("|"), QStringLiteral("\\\\"));
            m_states.insert(name, QStringLiteral("C.1|") + kept + QStringLiteral("|C.2|") + code + u'|');
            const QString part = QueryTexts::indexItemPart(name, code, text);
            if (!part.isEmpty())
                parts << part;
        } else {
            m_states.insert(name, item->chosenState);
            if (item->chosenState.isEmpty())
                continue;
            // With parameters, the name in quotes is followed by the quoted list. Otherwise only
            // the quoted name is sent, and the "||" marker stays in the state alone.
            parts << (item->criterion.withParameters ? u'"' + name + QStringLiteral("\" ") + QueryTexts::quotedParameterList(item->chosenState)
                                                     : u'"' + name + u'"');
        }
    }
    m_sortChoice = m_sort->currentIndex();
    // The sort key sits at combo index minus one. No parts give an empty m_query, and the window
    // closes either way.
    m_query = parts.isEmpty() ? QString()
                              : QueryTexts::sortPrefix(m_hasSortKeys, m_sortChoice > 0 ? m_sortKeys.value(m_sortChoice - 1) : QString())
                                    + QueryTexts::joinCriteriaParts(parts);
    QDialog::accept();
}
