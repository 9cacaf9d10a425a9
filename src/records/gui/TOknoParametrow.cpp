/*
 * Runs a form over a scratch record in a modal dialog and gives back the record's values as a
 * values text. The constructor builds the form panel and a bottom strip holding the execute button
 * and a sort choice that starts hidden. runWithForm fills a new record from the initial values,
 * builds the editors through a host that passes events on to the caller's receiver, sizes the
 * window around the form, and calls exec again until the record has no errors. runWithFile and
 * runFiltered read a form description file first. showSortChoice must come before a run for the
 * sort group to be laid out, and each run hides it again at its end.
 */
#include "records/gui/TOknoParametrow.h"

#include "records/editors/ParameterValues.h"
#include "records/form/FormDescription.h"
#include "records/gui/EditorBuilder.h"
#include "records/model/my_record.h"
#include "session/messages/Messages.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Height of the bottom strip; the window's height is the form's height plus this.
constexpr int kBottomHeight = 39;

// The caller's receiver with the editor settings of a parameter form: lists up to 999, the
// decimal comma, Courier New for masked fields, the form font 12 high. Without a caller's
// receiver every event is ignored.
class ParameterHost : public EditorHost
{
public:
    explicit ParameterHost(EditorHost *receiver) : m_receiver(receiver) {}
    // Every editor event is passed on to the receiver; without a receiver it gets an empty list.
    QStringList editorEvent(Event event, my_record &record, const QString &text) override
    {
        return m_receiver ? m_receiver->editorEvent(event, record, text) : QStringList();
    }
    int baseFontHeight() const override { return -12; }
    QChar decimalCharacter() const override { return u','; }
    QString lineEditFont() const override { return QStringLiteral("Courier New/-14/B"); }
    int listEditorLimit() const override { return 999; }
    QPixmap picture(const QString &fileName) override { return m_receiver ? m_receiver->picture(fileName) : QPixmap(); }

private:
    EditorHost *m_receiver;
};

} // namespace

TOknoParametrow::TOknoParametrow(QWidget *owner)
    : QDialog(owner), m_panel(new QFrame(this)), m_bottom(new QWidget(this)),
      m_execute(new QPushButton(QStringLiteral("Wykonaj"), m_bottom)),
      m_sortGroup(new QGroupBox(QStringLiteral("Sortowanie wyniku"), m_bottom)), m_sort(new QComboBox(m_sortGroup))
{
    setWindowTitle(QStringLiteral("Parametry zestawienia"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_execute->setDefault(true);
    m_execute->setFixedSize(84, 37);
    connect(m_execute, &QPushButton::clicked, this, &TOknoParametrow::execute);
    auto *sortLayout = new QVBoxLayout(m_sortGroup);
    sortLayout->setContentsMargins(4, 0, 4, 2);
    sortLayout->addWidget(m_sort);
    m_sortGroup->setFixedWidth(200);
    m_sortGroup->hide();
}

TOknoParametrow::~TOknoParametrow() = default;

QWidget *TOknoParametrow::formPanel() const
{
    return m_panel;
}

void TOknoParametrow::showSortChoice(const QStringList &keys, int index)
{
    m_sort->clear();
    m_sort->addItem(QStringLiteral("bez sortowania"));
    m_sort->addItems(keys);
    // The keys sit one place after "bez sortowania", so for keys {a, b} an index of 1 selects
    // combo item 2, while -1 or 2 selects item 0.
    m_sort->setCurrentIndex(index >= 0 && index < keys.size() ? index + 1 : 0);
    m_sortGroup->show();
}

int TOknoParametrow::sortChoice() const
{
    // An empty combo reports -1, which is clamped to 0 ("no sort").
    return std::max(0, m_sort->currentIndex());
}

void TOknoParametrow::execute()
{
    // The editors write their values into the record before the dialog closes, so that the loop in
    // runWithForm checks the values now entered.
    if (m_root)
        m_root->store();
    accept();
}

void TOknoParametrow::wheelEvent(QWheelEvent *event)
{
    // One standard wheel notch is 120, so a delta of 240 is passed on as 2 steps and a delta of 60
    // as 0; the dialog handles the event only when the editors do not take it.
    if (m_root && m_root->wheel(event->angleDelta().y() / 120))
        return;
    QDialog::wheelEvent(event);
}

QString TOknoParametrow::runWithForm(const QString &caption, const my_formular &form, const QString &buttonCaption,
                                     const QString &initialValues, EditorHost *receiver)
{
    setWindowTitle(caption);
    m_execute->setText(buttonCaption);
    // With an empty button caption the button is hidden, and any close of the window is then
    // checked for errors as if it were an execute.
    const bool bottomShown = !buttonCaption.isEmpty();
    m_execute->setVisible(bottomShown);

    ParameterHost host(receiver);
    m_record = std::make_unique<my_record>();
    for (const auto &[name, value] : ParameterValues::read(initialValues))
        m_record->set_value(name, value);
    // The receiver gets "FORMULARZ" as Built before the editors are built over the record.
    host.editorEvent(EditorHost::Event::Built, *m_record, QStringLiteral("FORMULARZ"));
    m_root = EditorBuilder::buildRoot(form, m_panel, *m_record, host);

    // As wide as the form or the bottom panel needs, as high as the form and the bottom panel.
    const int bottomWidth = 5 + (!m_sortGroup->isHidden() ? m_sortGroup->width() + 5 : 0)
                            + (bottomShown ? m_execute->width() + 5 : 0);
    // For example, with the sort group (200) and the button (84) both shown, the bottom strip
    // needs 5 + 205 + 89 = 299, which is used when the form's right edge + 2 is smaller.
    const int width = std::max(form.rightEdge(EditorBuilder::textWidth(m_panel, host)) + 2, bottomWidth);
    const int formHeight = form.bottomEdge() + 10;
    m_panel->setGeometry(0, 0, width, formHeight);
    m_bottom->setGeometry(0, formHeight, width, kBottomHeight);
    // The button stays 5 pixels from the right edge, and the sort group 5 from the left.
    m_execute->move(width - m_execute->width() - 5, 1);
    m_sortGroup->setGeometry(5, 0, m_sortGroup->width(), kBottomHeight);
    m_bottom->setVisible(bottomShown || !m_sortGroup->isHidden());
    setFixedSize(width, formHeight + kBottomHeight);
    // The window is centred on the parent's top-level window.
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());

    QString result;
    for (;;) {
        m_record->clear_errors();
        m_root->focusFirst();
        // The window opens again after each error report; errors are cleared and the first editor
        // is focused each time.
        const int answer = exec();
        // With the button shown, any close other than execute ends the run with an empty result.
        if (answer != QDialog::Accepted && bottomShown)
            break;
        if (bottomShown) {
            // The receiver checks the values: leaving "FORMULARZ", then the "WYKONAJ" action,
            // either of which can add errors to the record.
            host.editorEvent(EditorHost::Event::Left, *m_record, QStringLiteral("FORMULARZ"));
            host.editorEvent(EditorHost::Event::Action, *m_record, QStringLiteral("WYKONAJ"));
        }
        if (m_record->errors().empty()) {
            result = ParameterValues::write(ParameterValues::of(*m_record));
            break;
        }
        QStringList messages;
        for (const my_error &error : m_record->errors())
            messages << error.shown_message();
        // All error messages are shown in one report, joined by CR LF, before the next pass.
        Messages::showError(messages.join(QStringLiteral("\r\n")));
    }
    // The editors are released before the record they were built over, and the sort group is
    // hidden so that it shows in a later run only after another showSortChoice.
    m_root.reset();
    m_record.reset();
    m_sortGroup->hide();
    return result;
}

QString TOknoParametrow::runWithFile(const QString &caption, const QString &fileName, const QString &buttonCaption,
                                     const QString &initialValues, EditorHost *receiver)
{
    const ParsedForm form = FormDescription::parseFile(fileName, FormDescription::fileTextOf(fileName));
    // A file that cannot be parsed gives the same empty result as a closed window.
    if (!form.root)
        return {};
    return runWithForm(caption, *form.root, buttonCaption, initialValues, receiver);
}

QString TOknoParametrow::runFiltered(const QString &caption, const QString &fileName, const QString &buttonCaption,
                                     QString &values, EditorHost *receiver)
{
    const ParsedForm form = FormDescription::parseFile(fileName, FormDescription::fileTextOf(fileName));
    if (!form.root)
        return {};
    const QString result = runWithForm(caption, *form.root, buttonCaption, values, receiver);
    if (result.isEmpty())
        return result;
    // The whole result is kept for the next run, while the returned text holds only the values the
    // form's variables bind.
    values = result;
    return ParameterValues::write(ParameterValues::boundBy(ParameterValues::read(result), form.root->variableNames(QString())));
}
