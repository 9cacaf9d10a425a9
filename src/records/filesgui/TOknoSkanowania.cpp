/*
 * Runs the scanning window over a ScannerAccess and the caller's scan settings. Choosing a source
 * opens it and fills the mode and resolution lists, and Skanuj acquires a page. Each new picture,
 * whether a scan or a crop of the selection drawn in the preview, is pushed onto an ImageHistory
 * that Cofnij and Ponów walk. Every change to the shown picture goes through showPicture, which
 * re-encodes it as JPEG for the size label. updateTexts refreshes the labels and which buttons are
 * enabled. runForFile sets the file that Dołącz do rekordu writes and reports whether it was
 * written.
 */
#include "records/filesgui/TOknoSkanowania.h"

#include "records/filesgui/ScannerAccess.h"
#include "records/filesgui/TOknoOpcjiSkanowania.h"
#include "session/messages/Messages.h"
#include "session/widgets/BusyCursor.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QSaveFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <functional>

// The scanned page scaled into the widget, with the selection drawn in the selection colour. A
// rectangle dragged with the left button becomes the selection, in the picture's pixels.
class ScanPreview : public QWidget
{
public:
    // A grey background shows around the picture wherever the scaled page does not fill the
    // widget.
    explicit ScanPreview(QWidget *parent) : QWidget(parent)
    {
        setMinimumSize(200, 150);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setAutoFillBackground(true);
        QPalette grey = palette();
        grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(grey);
    }

    void setImage(const QImage &image)
    {
        // A new picture drops the old selection, which was in the old picture's pixels.
        // selectionChanged is not called here; showPicture updates the texts itself.
        m_image = image;
        m_selection = {};
        update();
    }
    void setColour(const QColor &colour)
    {
        m_colour = colour;
        update();
    }
    void setSelection(const QRect &rect)
    {
        // The rectangle is clipped to the picture, so a selection never reaches outside it, and an
        // empty rectangle clears it. Every change is reported through selectionChanged.
        m_selection = rect.intersected(m_image.rect());
        update();
        if (selectionChanged)
            selectionChanged();
    }
    QRect selection() const { return m_selection; }
    std::function<void()> selectionChanged;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        QPainter painter(this);
        const QRect target = shownRect();
        painter.drawImage(target, m_image);
        // With a one-pixel pen, drawRect covers one pixel more than the rectangle's width and
        // height, so the rectangle is shrunk by one first.
        if (!m_selection.isEmpty()) {
            painter.setPen(QPen(m_colour, 1, Qt::DashLine));
            painter.drawRect(toWidget(m_selection).adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || m_image.isNull())
            return;
        // A press fixes one corner and clears the old selection; dragging then sets the opposite
        // corner.
        m_anchor = toImage(event->position().toPoint());
        setSelection({});
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_image.isNull())
            return;
        setSelection(TOknoSkanowania::spanning(m_anchor, toImage(event->position().toPoint())));
    }

private:
    QRect shownRect() const
    {
        QSize size = m_image.size();
        // Example: a 1000x500 page in a 400x400 widget is scaled to 400x200 and placed at (0,
        // 100), centred vertically.
        size.scale(this->size(), Qt::KeepAspectRatio);
        return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    }
    double scale() const
    {
        // This is widget pixels per picture pixel; in the example, 400/1000 = 0.4. With no picture
        // it is 1, which avoids a division by zero.
        return m_image.width() > 0 ? double(shownRect().width()) / m_image.width() : 1.0;
    }
    QPoint toImage(const QPoint &at) const
    {
        const QRect shown = shownRect();
        const double s = scale();
        // In the example, the widget point (200, 150) maps to the picture point (500, 125). Points
        // on the grey border are clamped to the nearest picture pixel.
        return QPoint(qBound(0, int((at.x() - shown.left()) / s), m_image.width() - 1),
                      qBound(0, int((at.y() - shown.top()) / s), m_image.height() - 1));
    }
    QRect toWidget(const QRect &rect) const
    {
        const QRect shown = shownRect();
        const double s = scale();
        // The frame is at least one widget pixel wide and high, so a tiny selection stays visible
        // at small scales.
        return QRect(shown.left() + int(rect.left() * s), shown.top() + int(rect.top() * s), qMax(1, int(rect.width() * s)),
                     qMax(1, int(rect.height() * s)));
    }

    QImage m_image;
    QRect m_selection;
    QPoint m_anchor;
    QColor m_colour = Qt::red;
};

namespace {

// The captions also serve as the keys by which button() finds each button, so changing a caption
// here changes the lookup too.
const QString kScan = QStringLiteral("Skanuj");
const QString kCrop = QStringLiteral("Przytnij");
const QString kUndo = QStringLiteral("Cofnij");
const QString kRedo = QStringLiteral("Ponów");
const QString kSave = QStringLiteral("Zapisz");
const QString kAttach = QStringLiteral("Dołącz do rekordu");
const QString kOptions = QStringLiteral("Opcje");

QColor colourOf(const ScanSettings &settings)
{
    return QColor(settings.red(), settings.green(), settings.blue());
}

} // namespace

TOknoSkanowania::TOknoSkanowania(ScannerAccess &scanner, ScanSettings &settings, QWidget *parent)
    : QDialog(parent), m_scanner(scanner), m_settings(settings)
{
    setWindowTitle(QStringLiteral("VESK - Skanowanie dokumentu"));
    setMinimumSize(480, 320);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    // The source on a row of its own: its name may be long.
    auto *top = new QHBoxLayout;
    m_sources = new QComboBox(this);
    m_sources->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sources->setMinimumContentsLength(20);
    m_modes = new QComboBox(this);
    m_resolutions = new QComboBox(this);
    top->addWidget(new QLabel(QStringLiteral("Źródło:"), this));
    top->addWidget(m_sources, 1);
    layout->addLayout(top);
    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Tryb:"), this));
    choices->addWidget(m_modes);
    choices->addSpacing(12);
    choices->addWidget(new QLabel(QStringLiteral("Rozdzielczość:"), this));
    choices->addWidget(m_resolutions);
    choices->addStretch(1);
    layout->addLayout(choices);

    auto *middle = new QHBoxLayout;
    m_preview = new ScanPreview(this);
    m_preview->setColour(colourOf(m_settings));
    middle->addWidget(m_preview, 1);
    auto *side = new QVBoxLayout;
    // Each button is listed in m_buttons for button() to find by caption. None is auto-default, so
    // Enter does not trigger a scan or a save.
    const auto addButton = [this, side](const QString &caption, auto slot) {
        auto *button = new QPushButton(caption, this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        side->addWidget(button);
        m_buttons << button;
        return button;
    };
    addButton(kScan, [this] { scan(); });
    addButton(kCrop, [this] { crop(); });
    addButton(kUndo, [this] { undo(); });
    addButton(kRedo, [this] { redo(); });
    addButton(kSave, [this] { saveJpeg(); });
    addButton(kAttach, [this] { attach(); });
    side->addStretch(1);
    // The stretch above Opcje keeps that button at the foot of the column, apart from the picture
    // buttons.
    addButton(kOptions, [this] { showOptions(); });
    middle->addLayout(side);
    layout->addLayout(middle, 1);

    // The page's sizes on one row; the selection's and what the window has to say on the next.
    auto *sizes = new QHBoxLayout;
    m_width = new QLabel(this);
    m_height = new QLabel(this);
    m_jpegSize = new QLabel(this);
    for (QLabel *label : {m_width, m_height, m_jpegSize}) {
        sizes->addWidget(label);
        sizes->addSpacing(12);
    }
    sizes->addStretch(1);
    layout->addLayout(sizes);
    auto *notes = new QHBoxLayout;
    m_selectionSize = new QLabel(this);
    m_status = new QLabel(this);
    notes->addWidget(m_selectionSize);
    notes->addSpacing(12);
    notes->addWidget(m_status, 1);
    layout->addLayout(notes);

    // The preview reports every selection change, so the selection size and the Przytnij button
    // stay current.
    m_preview->selectionChanged = [this] { updateTexts(); };
    connect(m_sources, &QComboBox::activated, this, [this](int index) { chooseSource(index); });

    // Each source's label is shown, and its name is kept as item data for chooseSource to pass to
    // open. The first source is opened at once. With no sources, the list is disabled and the
    // missing-driver text is shown.
    for (const ScannerAccess::Source &source : m_scanner.sources())
        m_sources->addItem(source.label, source.name);
    if (m_sources->count() == 0) {
        m_status->setText(noScannerText());
        m_sources->setEnabled(false);
    } else {
        chooseSource(0);
    }
    // updateTexts enables every button by caption, so all of them must exist by now.
    updateTexts();

    const QRect desktop = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // The stored size is used, but never below 480x320, the window's minimum. placeOn decides the
    // position within the screen's available area, or within 1024x768 when the window has no
    // screen.
    resize(std::max(m_settings.window.width, 480), std::max(m_settings.window.height, 320));
    const WindowGeometry::Position at = m_settings.window.placeOn(desktop.width(), desktop.height());
    move(at.left, at.top);
    if (m_settings.window.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

TOknoSkanowania::~TOknoSkanowania()
{
    // The source opened by chooseSource is closed when the window goes.
    m_scanner.close();
}

QString TOknoSkanowania::noScannerText()
{
    return QStringLiteral("Brak sterownika Twain.");
}

QString TOknoSkanowania::modeCaption(const QString &mode)
{
    // Names are matched regardless of case, so "Color" and "COLOR" both become kolor RGB. A mode
    // not listed is shown as the source names it.
    const QString m = mode.toLower();
    if (m == QLatin1String("lineart") || m == QLatin1String("binary") || m == QLatin1String("halftone")
        || m == QLatin1String("black & white") || m == QLatin1String("bw"))
        return QStringLiteral("czarno-biały");
    if (m == QLatin1String("gray") || m == QLatin1String("grey") || m == QLatin1String("grayscale"))
        return QStringLiteral("odc. szarości");
    if (m == QLatin1String("color") || m == QLatin1String("colour") || m == QLatin1String("rgb"))
        return QStringLiteral("kolor RGB");
    if (m == QLatin1String("cmy"))
        return QStringLiteral("kolor CMY");
    if (m == QLatin1String("cmyk"))
        return QStringLiteral("kolor CMYK");
    if (m == QLatin1String("yuv"))
        return QStringLiteral("kolor YUV");
    if (m == QLatin1String("yuvk"))
        return QStringLiteral("kolor YUVK");
    return mode;
}

QPushButton *TOknoSkanowania::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TOknoSkanowania::chooseSource(int index)
{
    // Both lists are emptied first. A source that cannot be opened therefore leaves no modes or
    // resolutions from the previous one, and an index out of range only empties them.
    m_modes->clear();
    m_resolutions->clear();
    if (index < 0 || index >= m_sources->count())
        return;
    m_sources->setCurrentIndex(index);
    if (!m_scanner.open(m_sources->itemData(index).toString())) {
        m_status->setText(QStringLiteral("Nie można otworzyć skanera: ") + m_scanner.errorText());
        updateTexts();
        return;
    }
    m_status->clear();
    for (const QString &mode : m_scanner.modes())
        m_modes->addItem(modeCaption(mode), mode);
    // Colour first when the source has it: the usual choice for covers and title pages.
    const int colour = m_modes->findText(QStringLiteral("kolor RGB"));
    if (colour >= 0)
        m_modes->setCurrentIndex(colour);
    for (const int dpi : m_scanner.resolutions())
        m_resolutions->addItem(QString::number(dpi) + QStringLiteral(" DPI"), dpi);
    // 300 DPI is selected when offered; otherwise the first resolution in the source's list stays
    // selected.
    const int usual = m_resolutions->findData(300);
    if (usual >= 0)
        m_resolutions->setCurrentIndex(usual);
    updateTexts();
}

bool TOknoSkanowania::askDriverOptions()
{
    // The options are read once, before the dialog opens. Each row queues a step that sets its
    // option only after the Skanuj button and only if the value differs from the one read. An
    // untouched row therefore sends nothing to the device.
    const QList<ScannerAccess::Option> options = m_scanner.options();
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("VESK - Ustawienia skanera"));
    auto *form = new QFormLayout(&dialog);
    std::vector<std::function<void()>> apply;
    for (const ScannerAccess::Option &option : options) {
        if (option.type == ScannerAccess::Option::Type::Choice) {
            auto *box = new QComboBox(&dialog);
            box->addItems(option.choices);
            box->setCurrentText(option.value);
            form->addRow(option.title, box);
            apply.push_back([this, box, option] {
                if (box->currentText() != option.value)
                    m_scanner.setOption(option.name, box->currentText());
            });
        } else if (option.type == ScannerAccess::Option::Type::Number) {
            auto *spin = new QDoubleSpinBox(&dialog);
            spin->setRange(option.minimum, option.maximum);
            spin->setValue(option.value.toDouble());
            form->addRow(option.title, spin);
            apply.push_back([this, spin, option] {
                if (spin->value() != option.value.toDouble())
                    m_scanner.setOption(option.name, QString::number(spin->value()));
            });
        } else {
            auto *check = new QCheckBox(&dialog);
            check->setChecked(option.value == QLatin1String("1"));
            form->addRow(option.title, check);
            apply.push_back([this, check, option] {
                if (check->isChecked() != (option.value == QLatin1String("1")))
                    m_scanner.setOption(option.name, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            });
        }
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(kScan);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The steps run in the order the source listed its options. A refused value is not reported,
    // and the scan goes on with what the source has.
    for (const auto &step : apply)
        step();
    return true;
}

bool TOknoSkanowania::scan()
{
    if (m_sources->count() == 0) {
        m_status->setText(noScannerText());
        return false;
    }
    QString mode = m_modes->currentData().toString();
    int resolution = m_resolutions->currentData().toInt();
    // In the driver-program method, the dialog of the source's own settings runs first, and
    // cancelling it cancels the scan. The window's mode and resolution are then not sent, so
    // acquire leaves the source's own.
    if (m_settings.method == ScanSettings::Method::DriverProgram) {
        // The source's own settings decide, as its own program would.
        if (!askDriverOptions())
            return false;
        mode.clear();
        resolution = 0;
    }
    m_status->setText(QStringLiteral("Skanowanie..."));
    // The busy cursor lasts only for the acquisition and ends before the result is shown.
    const QImage page = [&] {
        BusyCursor busy;
        return m_scanner.acquire(mode, resolution);
    }();
    if (page.isNull()) {
        m_status->setText(QStringLiteral("Błąd skanowania: ") + m_scanner.errorText());
        return false;
    }
    m_status->clear();
    // A new scan is pushed after the current state, which drops any states that were undone.
    m_history.push(page);
    showPicture(page);
    return true;
}

void TOknoSkanowania::showPicture(const QImage &image)
{
    m_picture = image;
    // The size shown is that of the picture encoded now, at jpegBytes' quality, so each new
    // picture is encoded once here.
    m_jpegLength = image.isNull() ? 0 : jpegBytes(image).size();
    m_preview->setImage(image);
    updateTexts();
}

QWidget *TOknoSkanowania::preview() const
{
    return m_preview;
}

QRect TOknoSkanowania::spanning(const QPoint &from, const QPoint &to)
{
    // The corners are inclusive: from (10, 10) to (20, 30) spans 11 by 21 pixels, and pressing and
    // moving onto the same pixel selects 1 by 1.
    return QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                 QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
}

void TOknoSkanowania::setSelection(const QRect &rect)
{
    m_preview->setSelection(rect);
}

QRect TOknoSkanowania::selection() const
{
    return m_preview->selection();
}

void TOknoSkanowania::crop()
{
    const QRect cut = selection();
    // There is nothing to crop without a picture or with an empty selection. The cut is pushed
    // like a scan, so Cofnij brings back the whole page.
    if (m_picture.isNull() || cut.isEmpty())
        return;
    const QImage part = m_picture.copy(cut);
    m_history.push(part);
    showPicture(part);
}

void TOknoSkanowania::undo()
{
    if (m_history.canUndo())
        showPicture(m_history.undo());
}

void TOknoSkanowania::redo()
{
    if (m_history.canRedo())
        showPicture(m_history.redo());
}

QByteArray TOknoSkanowania::jpegBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // The quality is 85. An image the writer cannot encode gives an empty array, which saveJpeg
    // treats as a failure.
    writer.setQuality(85);
    writer.write(image);
    return bytes;
}

bool TOknoSkanowania::saveJpeg(const QString &file)
{
    if (m_picture.isNull())
        return false;
    QString target = file;
    if (target.isEmpty()) {
        // An empty file name asks for one, through m_saveChooser when it is set and otherwise
        // through the file dialog. Cancelling returns false without a message.
        target = m_saveChooser ? m_saveChooser()
                               : QFileDialog::getSaveFileName(this, kSave, QString(),
                                                              QStringLiteral("Pliki JPEG (*.jpg *.jpeg *.jpe);;Wszystkie pliki (*)"));
        if (target.isEmpty())
            return false;
    }
    // Written beside the target and renamed over it only when complete: a failure (a full disk)
    // leaves the earlier file whole, never a truncated picture under its name.
    QSaveFile out(target);
    const QByteArray bytes = jpegBytes(m_picture);
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        Messages::showError(QStringLiteral("Błąd zapisu pliku ") + target);
        return false;
    }
    return true;
}

bool TOknoSkanowania::attach()
{
    // Both a picture and a target file from runForFile are needed. The window closes as accepted
    // only after the picture is written there.
    if (m_picture.isNull() || m_target.isEmpty())
        return false;
    if (!saveJpeg(m_target))
        return false;
    m_attached = true;
    accept();
    return true;
}

void TOknoSkanowania::showOptions()
{
    // The options window edits a copy, through m_optionsRunner when it is set and otherwise
    // through TOknoOpcjiSkanowania::edit. After Zapisz, only the method and the colour are taken
    // back, and the new colour is passed to the preview.
    ScanSettings changed = m_settings;
    const bool saved = m_optionsRunner ? m_optionsRunner(changed) : TOknoOpcjiSkanowania::edit(changed, this);
    if (!saved)
        return;
    m_settings.method = changed.method;
    m_settings.selectionColour = changed.selectionColour;
    m_preview->setColour(colourOf(m_settings));
}

QString TOknoSkanowania::widthText() const
{
    return QStringLiteral("Szerokość: ") + (m_picture.isNull() ? QString() : QString::number(m_picture.width()));
}

QString TOknoSkanowania::heightText() const
{
    return QStringLiteral("Wysokość: ") + (m_picture.isNull() ? QString() : QString::number(m_picture.height()));
}

QString TOknoSkanowania::jpegSizeText() const
{
    // With no picture the JPEG label is emptied, while the width and height labels keep their
    // captions with no number.
    return m_picture.isNull() ? QString()
                              : QStringLiteral("Rozmiar pliku JPEG: ") + QString::number(m_jpegLength) + QStringLiteral(" bajtów");
}

QString TOknoSkanowania::selectionText() const
{
    const QRect cut = selection();
    return cut.isEmpty() ? QString()
                         : QStringLiteral("Rozmiar zaznaczenia: ") + QString::number(cut.width()) + QStringLiteral(" x ")
                               + QString::number(cut.height());
}

void TOknoSkanowania::updateTexts()
{
    m_width->setText(widthText());
    m_height->setText(heightText());
    m_jpegSize->setText(jpegSizeText());
    m_selectionSize->setText(selectionText());
    // Skanuj needs a source and Przytnij needs a picture and a selection. Cofnij and Ponów follow
    // the history, Zapisz needs a picture, and Dołącz do rekordu also needs a target file.
    const bool scanner = m_sources->count() > 0;
    const bool picture = !m_picture.isNull();
    button(kScan)->setEnabled(scanner);
    button(kCrop)->setEnabled(picture && !selection().isEmpty());
    button(kUndo)->setEnabled(m_history.canUndo());
    button(kRedo)->setEnabled(m_history.canRedo());
    button(kSave)->setEnabled(picture);
    button(kAttach)->setEnabled(picture && !m_target.isEmpty());
    m_modes->setEnabled(m_modes->count() > 0);
    m_resolutions->setEnabled(m_resolutions->count() > 0);
}

bool TOknoSkanowania::runForFile(const QString &targetFile)
{
    // m_attached is reset, so a window closed without attaching reports false. The geometry is
    // stored after exec returns, whatever closed the window.
    m_target = targetFile;
    m_attached = false;
    updateTexts();
    exec();
    rememberGeometry();
    return m_attached;
}

void TOknoSkanowania::rememberGeometry()
{
    // normalGeometry keeps the size and place the window had before it was maximised, so this size
    // together with the maximised flag brings the window back as it was.
    const QRect normal = normalGeometry();
    m_settings.window.width = normal.width();
    m_settings.window.height = normal.height();
    m_settings.window.left = normal.left();
    m_settings.window.top = normal.top();
    m_settings.window.maximised = isMaximized();
}

void TOknoSkanowania::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar stores the geometry as well.
    rememberGeometry();
    QDialog::closeEvent(event);
}
