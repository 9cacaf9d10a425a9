/*
 * Record-format converter plug-ins of the Z39.50 import.
 *
 * A converter plug-in is a shared module (a ".so" loaded with dlopen) that turns a record of one
 * format into a record of another, both in ISO 2709 layout: for instance a MARC 21 record fetched
 * from a Z39.50 server ("U") into one of the catalogue's own record formats. The import window
 * offers "Konwertuj" when a declared plug-in converts from "U" to a format of the catalogue.
 *
 * Declaration. Plug-ins are declared only in the workstation's own file of converters,
 * "%INI%z3950-konwertery.ini" (key "konwertery" of section "Z3950" of the program's settings names
 * another file), never in the Z39.50 server list, which the program replaces with what the update
 * service sends. One section per plug-in, its name beginning with "KONWERTER":
 *
 *     [KONWERTER_UWAGA]
 *     dll=%INI%plugins/katalog-converter-note.so   ; the module; configuration macros expanded
 *     z=U                                          ; the formats it reads, one letter each
 *     do=U                                         ; the formats it writes, one letter each
 *
 * A plug-in serves a conversion when any letter of the wanted source format occurs in "z" and any
 * letter of the wanted target format occurs in "do" (letters compared exactly).
 *
 * Entry points. The module exports exactly these two functions with C linkage, looked up by name
 * ("initialize", "translate"). A module without "initialize" or "translate" is unloaded again.
 *
 * Threads. The program calls both functions from one thread at a time, initialize once per
 * loading before any translate; the module stays loaded while the import window uses it and is
 * unloaded with dlclose afterwards, so it must not leave threads or handlers behind.
 */
#ifndef KATALOG_CONVERTER_PLUGIN_H
#define KATALOG_CONVERTER_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The program's error callback. The plug-in calls it with the `context` it was given in
 * initialize and one message in UTF-8 (without a line end); the program shows the message to the
 * user prefixed "Z3950: ". It may be called from within initialize and translate only. The
 * message is copied before the callback returns.
 */
typedef void (*katalog_converter_error_fn)(void *context, const char *message_utf8);

/*
 * Prepares the plug-in. `settings_file` is the path of the file that declares it and `section` the
 * name of its section there (both UTF-8), so that it can read settings of its own from its section.
 * `on_error` and `context` stay valid until the module is unloaded.
 * Returns 0 on success; any other value means the plug-in cannot work (after reporting why through
 * on_error), and the program unloads it.
 */
typedef int (*katalog_converter_initialize_fn)(const char *settings_file, const char *section,
                                               katalog_converter_error_fn on_error, void *context);

/*
 * Converts one ISO 2709 record: `source` holds `source_length` bytes (not terminated by a zero).
 * The plug-in writes the converted record to `target`, at most `target_capacity` bytes (nothing is
 * written past them), and returns the full length of the converted record. When that length is
 * larger than `target_capacity`, the content of `target` does not count: the program calls again
 * with the same record and a buffer of at least the length returned. Returns -1 when the record
 * cannot be converted, after reporting why through on_error.
 * The program accepts converted records of up to 1,048,576 bytes.
 */
typedef long (*katalog_converter_translate_fn)(const char *source, long source_length, char *target,
                                               long target_capacity);

/* The entry points as a plug-in's source defines them (the program itself, which only looks them
   up, defines KATALOG_CONVERTER_HOST and sees the function types above alone). */
#ifndef KATALOG_CONVERTER_HOST
int initialize(const char *settings_file, const char *section, katalog_converter_error_fn on_error,
               void *context);
long translate(const char *source, long source_length, char *target, long target_capacity);
#endif

#ifdef __cplusplus
}
#endif

#endif /* KATALOG_CONVERTER_PLUGIN_H */
