/*
 * Drives scanners through the SANE library. The constructor starts the library and the destructor
 * stops it. sources lists the devices, open keeps one device handle, and the option calls look up
 * that device's options by name. acquire sets the mode and resolution where the device has them,
 * then readPage reads frames until the last one and turns their 1-, 8- or 16-bit samples into an
 * RGB32 image. Each failure leaves a message in m_error.
 */
#include "records/filesgui/SaneScanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// m_handle is stored as void*; this turns it back into SANE's handle type for each call.
SANE_Handle handleOf(void *handle)
{
    return static_cast<SANE_Handle>(handle);
}

QString statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

// The resolutions offered for a range: the usual ones inside it, and its ends.
QList<int> resolutionsOfRange(int minimum, int maximum)
{
    // Example: a range of 50..500 gives 50, 75, 100, 150, 200, 300, 400, 500, and a range of
    // 100..300 gives 100, 150, 200, 300, because both ends are already usual values. A range with
    // no usual value inside still yields its two ends, or one end when they are equal.
    QList<int> values;
    for (const int usual : {75, 100, 150, 200, 300, 400, 600, 1200, 2400})
        if (usual >= minimum && usual <= maximum)
            values << usual;
    if (values.isEmpty() || values.front() != minimum)
        values.prepend(minimum);
    if (values.back() != maximum)
        values << maximum;
    return values;
}

// A sample of `depth` bits at position `index` of a line, as 0..255.
int sampleAt(const unsigned char *line, int index, int depth)
{
    // A 1-bit line is packed most significant bit first, so index 10 is bit 5 of byte 1. A 16-bit
    // sample keeps only its high byte, so 0x1234 gives 0x12. An 8-bit sample is one byte.
    switch (depth) {
    case 1:
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255; // a set bit is black
    case 16: {
        quint16 value;
        std::memcpy(&value, line + 2 * index, 2); // the machine's own byte order
        return value >> 8;
    }
    default:
        return line[index];
    }
}

} // namespace

SaneScanner::SaneScanner()
{
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    m_started = status == SANE_STATUS_GOOD;
    if (!m_started)
        m_error = statusText(status);
}

SaneScanner::~SaneScanner()
{
    // The open device is closed first, so that no handle is left open when the library stops.
    // sane_exit runs only if sane_init succeeded.
    close();
    if (m_started)
        sane_exit();
}

QList<ScannerAccess::Source> SaneScanner::sources()
{
    QList<Source> found;
    if (!m_started)
        return found;
    const SANE_Device **devices = nullptr;
    // SANE_TRUE asks for local devices only. Each label is the vendor and model, trimmed, followed
    // by the device name in brackets; open() takes that name.
    if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices)
        return found;
    for (int i = 0; devices[i]; ++i) {
        const SANE_Device *device = devices[i];
        const QString name = QString::fromUtf8(device->name);
        QString label = QString::fromUtf8(device->vendor) + u' ' + QString::fromUtf8(device->model);
        found.append({name, label.trimmed() + QStringLiteral(" (") + name + u')'});
    }
    return found;
}

bool SaneScanner::open(const QString &name)
{
    // Any device already open is closed first, so a failed open leaves no device open and m_handle
    // null.
    close();
    if (!m_started)
        return false;
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD) {
        m_error = statusText(status);
        return false;
    }
    m_handle = handle;
    return true;
}

void SaneScanner::close()
{
    if (m_handle)
        sane_close(handleOf(m_handle));
    m_handle = nullptr;
}

int SaneScanner::optionIndex(const char *name) const
{
    if (!m_handle)
        return -1;
    // Option numbers start at 1 because SANE's option 0 holds the option count. The search stops
    // at the first number with no descriptor. The result is -1 when no device is open or no option
    // has that name.
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor *option = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!option)
            return -1;
        if (option->name && std::strcmp(option->name, name) == 0)
            return i;
    }
}

QStringList SaneScanner::modes()
{
    QStringList values;
    const int index = optionIndex(SANE_NAME_SCAN_MODE);
    if (index < 0)
        return values;
    const SANE_Option_Descriptor *option = sane_get_option_descriptor(handleOf(m_handle), index);
    if (option->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const *value = option->constraint.string_list; *value; ++value)
            values << QString::fromUtf8(*value);
    return values;
}

QList<int> SaneScanner::resolutions()
{
    QList<int> values;
    const int index = optionIndex(SANE_NAME_SCAN_RESOLUTION);
    if (index < 0)
        return values;
    const SANE_Option_Descriptor *option = sane_get_option_descriptor(handleOf(m_handle), index);
    // A fixed-point value is converted with SANE_UNFIX and truncated to int. A word list's first
    // entry is its length, so entries run from 1 to list[0]. A range becomes the usual values
    // within it. Any other constraint gives an empty list.
    const bool fixed = option->type == SANE_TYPE_FIXED;
    const auto number = [fixed](SANE_Word word) { return fixed ? int(SANE_UNFIX(word)) : int(word); };
    if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word *list = option->constraint.word_list;
        for (int i = 1; i <= list[0]; ++i)
            values << number(list[i]);
    } else if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
        values = resolutionsOfRange(number(option->constraint.range->min), number(option->constraint.range->max));
    }
    return values;
}

QList<ScannerAccess::Option> SaneScanner::options()
{
    QList<Option> found;
    if (!m_handle)
        return found;
    for (int i = 1;; ++i) {
        const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handleOf(m_handle), i);
        if (!descriptor)
            break;
        // Options with no name, inactive or not settable, or with no value size, are not offered.
        if (!descriptor->name || !*descriptor->name || !SANE_OPTION_IS_ACTIVE(descriptor->cap)
            || !SANE_OPTION_IS_SETTABLE(descriptor->cap) || descriptor->size <= 0)
            continue;
        Option option;
        option.name = QString::fromUtf8(descriptor->name);
        option.title = QString::fromUtf8(descriptor->title ? descriptor->title : descriptor->name);
        // One zero byte beyond the option's size keeps a string value terminated, even when the
        // device fills the whole buffer. An option whose value cannot be read is skipped.
        std::vector<char> value(std::size_t(descriptor->size) + 1, 0);
        if (sane_control_option(handleOf(m_handle), i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
            continue;
        // Only three shapes are offered: a string with a list of choices, a one-word boolean, and
        // a one-word integer or fixed-point number with a range. Anything else, such as a number
        // limited by a word list, is skipped.
        if (descriptor->type == SANE_TYPE_STRING && descriptor->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
            option.type = Option::Type::Choice;
            for (const SANE_String_Const *choice = descriptor->constraint.string_list; *choice; ++choice)
                option.choices << QString::fromUtf8(*choice);
            option.value = QString::fromUtf8(value.data());
        } else if (descriptor->type == SANE_TYPE_BOOL && descriptor->size == sizeof(SANE_Word)) {
            option.type = Option::Type::Flag;
            SANE_Word word;
            std::memcpy(&word, value.data(), sizeof word);
            option.value = word ? QStringLiteral("1") : QStringLiteral("0");
        } else if ((descriptor->type == SANE_TYPE_INT || descriptor->type == SANE_TYPE_FIXED)
                   && descriptor->size == sizeof(SANE_Word) && descriptor->constraint_type == SANE_CONSTRAINT_RANGE) {
            const bool fixed = descriptor->type == SANE_TYPE_FIXED;
            const auto number = [fixed](SANE_Word word) { return fixed ? SANE_UNFIX(word) : double(word); };
            option.type = Option::Type::Number;
            option.minimum = number(descriptor->constraint.range->min);
            option.maximum = number(descriptor->constraint.range->max);
            SANE_Word word;
            std::memcpy(&word, value.data(), sizeof word);
            option.value = QString::number(number(word));
        } else {
            continue;
        }
        found << option;
    }
    return found;
}

bool SaneScanner::setString(int option, const QString &value)
{
    const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handleOf(m_handle), option);
    if (!descriptor || descriptor->type != SANE_TYPE_STRING)
        return false;
    // The buffer has the option's declared size, or at least one byte. The text fills all but the
    // last byte, so the value stays terminated and longer text is cut short. For example, with a
    // size of 8, "Grayscale" is sent as "Graysca".
    std::vector<char> buffer(std::size_t(std::max<SANE_Int>(descriptor->size, 1)), 0);
    const QByteArray utf8 = value.toUtf8();
    std::memcpy(buffer.data(), utf8.constData(), std::min<std::size_t>(std::size_t(utf8.size()), buffer.size() - 1));
    const SANE_Status status = sane_control_option(handleOf(m_handle), option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
    if (status != SANE_STATUS_GOOD)
        m_error = statusText(status);
    return status == SANE_STATUS_GOOD;
}

bool SaneScanner::setNumber(int option, double value)
{
    const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handleOf(m_handle), option);
    // Only single-word options are set. A fixed option takes SANE_FIX of the value. An integer or
    // boolean takes the value truncated toward zero, so 2.9 becomes 2 and a flag's "1" becomes
    // true. Other types are refused without touching m_error.
    if (!descriptor || descriptor->size != sizeof(SANE_Word))
        return false;
    SANE_Word word = 0;
    if (descriptor->type == SANE_TYPE_FIXED)
        word = SANE_FIX(value);
    else if (descriptor->type == SANE_TYPE_INT || descriptor->type == SANE_TYPE_BOOL)
        word = SANE_Word(value);
    else
        return false;
    const SANE_Status status = sane_control_option(handleOf(m_handle), option, SANE_ACTION_SET_VALUE, &word, nullptr);
    if (status != SANE_STATUS_GOOD)
        m_error = statusText(status);
    return status == SANE_STATUS_GOOD;
}

bool SaneScanner::setOption(const QString &name, const QString &value)
{
    // A string option takes the text as it is. Any other option takes it as a number, and text
    // that is not a number is refused with no error message.
    const int index = optionIndex(name.toUtf8().constData());
    if (index < 0)
        return false;
    const SANE_Option_Descriptor *descriptor = sane_get_option_descriptor(handleOf(m_handle), index);
    if (descriptor->type == SANE_TYPE_STRING)
        return setString(index, value);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && setNumber(index, number);
}

QImage SaneScanner::acquire(const QString &mode, int resolution)
{
    m_error.clear();
    if (!m_handle) {
        m_error = QStringLiteral("Nie wybrano skanera");
        return {};
    }
    // A mode or resolution is applied only when one is asked for and the device has that option;
    // without the option the device keeps its own setting. A refused value stops the scan and
    // leaves the device's status text.
    if (!mode.isEmpty()) {
        const int index = optionIndex(SANE_NAME_SCAN_MODE);
        if (index >= 0 && !setString(index, mode))
            return {};
    }
    if (resolution > 0) {
        const int index = optionIndex(SANE_NAME_SCAN_RESOLUTION);
        if (index >= 0 && !setNumber(index, resolution))
            return {};
    }
    QImage page = readPage();
    // sane_cancel ends the scan whether readPage succeeded or failed, so the device is ready for
    // the next acquire.
    sane_cancel(handleOf(m_handle));
    return page;
}

QImage SaneScanner::readPage()
{
    SANE_Handle handle = handleOf(m_handle);
    QImage image;
    std::vector<unsigned char> buffer(64 * 1024);
    // Each pass reads one frame: a single frame for grey or RGB data, or separate red, green and
    // blue frames, all merged into one image up to the frame marked last.
    for (;;) {
        SANE_Status status = sane_start(handle);
        if (status != SANE_STATUS_GOOD) {
            m_error = statusText(status);
            return {};
        }
        SANE_Parameters p;
        status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD || p.bytes_per_line <= 0 || p.pixels_per_line <= 0
            || (p.depth != 1 && p.depth != 8 && p.depth != 16)) {
            m_error = status != SANE_STATUS_GOOD ? statusText(status) : QStringLiteral("Nieobsługiwany format obrazu skanera");
            return {};
        }
        // A line must hold the samples the frame says it has, or reading them would run past it.
        const qint64 samples = qint64(p.pixels_per_line) * (p.format == SANE_FRAME_RGB ? 3 : 1);
        // Example: 100 pixels of 1-bit grey need 100 bits, so a 13-byte line (104 bits) passes and
        // a 12-byte line (96 bits) is refused. 100 pixels of 16-bit RGB need 600 bytes.
        if (qint64(p.bytes_per_line) * 8 < samples * p.depth || p.pixels_per_line > 100000) {
            sane_cancel(handle);
            m_error = QStringLiteral("Nieobsługiwany format obrazu skanera");
            return {};
        }
        // The frame's bytes; a hand scanner does not know its height (lines -1) in advance.
        QByteArray data;
        if (p.lines > 0)
            data.reserve(qsizetype(p.lines) * p.bytes_per_line);
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                m_error = statusText(status);
                return {};
            }
            data.append(reinterpret_cast<const char *>(buffer.data()), length);
        }
        // The height comes from the bytes received, not from p.lines, and a partial last line is
        // dropped.
        const int lines = int(data.size() / p.bytes_per_line);
        const int width = p.pixels_per_line;
        // The image is replaced by a white one only for the first frame, for another width, or for
        // more lines than it has. Later colour frames of the same size write into the image
        // already there.
        if (image.isNull() || image.width() != width || image.height() < lines) {
            QImage larger(width, lines, QImage::Format_RGB32);
            larger.fill(Qt::white);
            image = larger;
        }
        const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
        for (int y = 0; y < lines; ++y) {
            const unsigned char *line = bytes + qsizetype(y) * p.bytes_per_line;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                switch (p.format) {
                case SANE_FRAME_GRAY: {
                    const int v = sampleAt(line, x, p.depth);
                    out[x] = qRgb(v, v, v);
                    break;
                }
                case SANE_FRAME_RGB:
                    // In a 1-bit colour frame a set bit turns its channel fully on, the reverse of
                    // grey lineart, where a set bit is black.
                    out[x] = p.depth == 1 ? qRgb(255 - sampleAt(line, 3 * x, 1), 255 - sampleAt(line, 3 * x + 1, 1),
                                                 255 - sampleAt(line, 3 * x + 2, 1))
                                          : qRgb(sampleAt(line, 3 * x, p.depth), sampleAt(line, 3 * x + 1, p.depth),
                                                 sampleAt(line, 3 * x + 2, p.depth));
                    break;
                case SANE_FRAME_RED:
                    // A single-colour frame replaces only its own channel; the other two come from
                    // earlier frames, or stay white.
                    out[x] = qRgb(sampleAt(line, x, p.depth), qGreen(out[x]), qBlue(out[x]));
                    break;
                case SANE_FRAME_GREEN:
                    out[x] = qRgb(qRed(out[x]), sampleAt(line, x, p.depth), qBlue(out[x]));
                    break;
                case SANE_FRAME_BLUE:
                    out[x] = qRgb(qRed(out[x]), qGreen(out[x]), sampleAt(line, x, p.depth));
                    break;
                }
            }
        }
        if (p.last_frame)
            break;
    }
    // If no frame brought a complete line, the image is still null and the scan counts as failed.
    if (image.isNull())
        m_error = QStringLiteral("Skaner nie przysłał obrazu");
    return image;
}
