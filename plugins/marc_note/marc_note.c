/*
 * Converter plug-in "note": adds to a MARC 21 record a local note, field 590 with indicators
 * blank, blank and subfield a holding the note, so that a record taken over from a Z39.50 server
 * says where it came from. Declared with z=U and do=U.
 *
 * The note is key "uwaga" of the plug-in's section in the file that declares it (taken byte for
 * byte, so it should be written in the character set of the records converted); without it the
 * note is "Rekord pobrany przez Z39.50".
 */
#include "katalog/converter_plugin.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

#define FIELD_TERMINATOR 0x1E
#define RECORD_TERMINATOR 0x1D
#define SUBFIELD_DELIMITER 0x1F
#define LEADER_LENGTH 24
#define MAX_NOTE 4000
#define MAX_RECORD 99999L

static char note[MAX_NOTE + 1] = "Rekord pobrany przez Z39.50";
static katalog_converter_error_fn report_error;
static void *report_context;

static void fail(const char *message)
{
    if (report_error)
        report_error(report_context, message);
}

static char *trim(char *text)
{
    size_t n;
    while (*text == ' ' || *text == '\t')
        ++text;
    n = strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        text[--n] = '\0';
    return text;
}

/* Names of sections and keys compare ignoring ASCII case. */
static int same_name(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b)
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b))
            return 0;
    return *a == *b;
}

/* Key "uwaga" of the section, when the file has it. */
static int read_note(const char *settings_file, const char *section)
{
    char line[MAX_NOTE + 64];
    int in_section = 0;
    FILE *file = fopen(settings_file, "rb");
    if (!file)
        return 0; /* no file to read: the default note */
    while (fgets(line, sizeof line, file)) {
        char *text = trim(line);
        size_t n = strlen(text);
        if (n >= 3 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB && (unsigned char)text[2] == 0xBF)
            text = trim(text + 3);
        n = strlen(text);
        if (n >= 2 && text[0] == '[' && text[n - 1] == ']') {
            text[n - 1] = '\0';
            in_section = same_name(trim(text + 1), section);
        } else if (in_section && text[0] != ';' && text[0] != '#') {
            char *equals = strchr(text, '=');
            if (equals && equals != text) {
                *equals = '\0';
                if (same_name(trim(text), "uwaga")) {
                    const char *value = trim(equals + 1);
                    if (strlen(value) > MAX_NOTE) {
                        fclose(file);
                        fail("Uwaga w ustawieniach jest za długa");
                        return -1;
                    }
                    strcpy(note, value);
                    break;
                }
            }
        }
    }
    fclose(file);
    return 0;
}

EXPORT int initialize(const char *settings_file, const char *section, katalog_converter_error_fn on_error,
                      void *context)
{
    report_error = on_error;
    report_context = context;
    strcpy(note, "Rekord pobrany przez Z39.50");
    if (!settings_file || !section)
        return 0;
    return read_note(settings_file, section) == 0 ? 0 : 1;
}

/* The number written in `width` decimal digits at `text`, or -1. */
static long number_at(const char *text, int width)
{
    long value = 0;
    int i;
    for (i = 0; i < width; ++i) {
        if (!isdigit((unsigned char)text[i]))
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

static void write_number(char *text, int width, long value)
{
    int i;
    for (i = width - 1; i >= 0; --i) {
        text[i] = (char)('0' + value % 10);
        value /= 10;
    }
}

EXPORT long translate(const char *source, long source_length, char *target, long target_capacity)
{
    long record_length, base, data_length, field_length, new_length, entries, insert_at, i;
    int length_digits, start_digits, entry_size;
    char *out;

    if (!source || source_length < LEADER_LENGTH + 2) {
        fail("Rekord jest za krótki");
        return -1;
    }
    record_length = number_at(source, 5);
    base = number_at(source + 12, 5);
    length_digits = isdigit((unsigned char)source[20]) ? source[20] - '0' : 4;
    start_digits = isdigit((unsigned char)source[21]) ? source[21] - '0' : 5;
    if (length_digits < 1 || start_digits < 1) {
        fail("Błędny opis katalogu w nagłówku rekordu");
        return -1;
    }
    entry_size = 3 + length_digits + start_digits;
    if (record_length != source_length || base <= LEADER_LENGTH || base > record_length - 1
        || source[base - 1] != FIELD_TERMINATOR || source[record_length - 1] != RECORD_TERMINATOR
        || (base - 1 - LEADER_LENGTH) % entry_size != 0) {
        fail("Błąd struktury rekordu ISO 2709");
        return -1;
    }
    entries = (base - 1 - LEADER_LENGTH) / entry_size;
    data_length = record_length - 1 - base; /* the fields, without the record terminator */

    /* The new field: indicators, subfield a, the note, the field terminator. */
    field_length = 2 + 2 + (long)strlen(note) + 1;
    new_length = record_length + entry_size + field_length;
    if (new_length > MAX_RECORD || field_length > 9999 || data_length > 99999) {
        fail("Rekord z uwagą byłby za długi");
        return -1;
    }
    {
        long max_length = 1, max_start = 1;
        for (i = 0; i < length_digits; ++i)
            max_length *= 10;
        for (i = 0; i < start_digits; ++i)
            max_start *= 10;
        if (field_length >= max_length || data_length >= max_start) {
            fail("Rekord z uwagą byłby za długi");
            return -1;
        }
    }
    if (new_length > target_capacity)
        return new_length;

    /* The directory stays in tag order: the new entry goes after the last tag up to 590. */
    insert_at = entries;
    for (i = 0; i < entries; ++i) {
        const char *tag = source + LEADER_LENGTH + i * entry_size;
        if (memcmp(tag, "590", 3) > 0) {
            insert_at = i;
            break;
        }
    }

    out = target;
    memcpy(out, source, LEADER_LENGTH);
    write_number(out, 5, new_length);
    write_number(out + 12, 5, base + entry_size);
    out += LEADER_LENGTH;
    memcpy(out, source + LEADER_LENGTH, (size_t)(insert_at * entry_size));
    out += insert_at * entry_size;
    memcpy(out, "590", 3);
    write_number(out + 3, length_digits, field_length);
    write_number(out + 3 + length_digits, start_digits, data_length);
    out += entry_size;
    memcpy(out, source + LEADER_LENGTH + insert_at * entry_size, (size_t)((entries - insert_at) * entry_size));
    out += (entries - insert_at) * entry_size;
    *out++ = FIELD_TERMINATOR;
    memcpy(out, source + base, (size_t)data_length);
    out += data_length;
    *out++ = ' ';
    *out++ = ' ';
    *out++ = SUBFIELD_DELIMITER;
    *out++ = 'a';
    memcpy(out, note, strlen(note));
    out += strlen(note);
    *out++ = FIELD_TERMINATOR;
    *out++ = RECORD_TERMINATOR;
    return new_length;
}
