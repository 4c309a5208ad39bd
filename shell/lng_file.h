#pragma once
// Translation files (*.lng): UTF-16LE text with a byte-order mark and CR LF
// line ends. Layout:
//
//   ; comment lines start with a semicolon
//   TargetApplication=...          header: key=value lines before any section
//   SourceLANGID=1033
//   LANGID=1049
//   [fmOptions]                    one section per window (its objectName)
//   00000001=Options               eight-digit property number = text
//   [$CONSTANTS]                   the named texts
//   restr372=d                     constant name = text
//
// Values keep every character after the first '='. Line breaks, tabs and
// backslashes inside a value are written as \n, \r, \t and \\; any other
// backslash stays as it is.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

class LngFile {
public:
    struct Section {
        QString name;
        QMap<int, QString> properties;  // property number -> text
    };

    static constexpr const char* kConstantsSection = "$CONSTANTS";

    // Decodes and parses file bytes. UTF-16LE with its byte-order mark is
    // the format; a UTF-8 byte-order mark or plain UTF-8 is accepted too.
    // Undecodable bytes give std::nullopt and a message in *error. Lines that
    // do not parse are skipped, each with one message in *warnings.
    static std::optional<LngFile> fromBytes(const QByteArray& bytes, QString* error,
                                            QStringList* warnings = nullptr);
    static LngFile fromText(const QString& text, QStringList* warnings = nullptr);
    static std::optional<LngFile> read(const QString& path, QString* error,
                                       QStringList* warnings = nullptr);

    // The canonical text (LF line ends) and the file bytes (UTF-16LE, BOM, CRLF).
    QString toText() const;
    QByteArray toBytes() const { return encode(toText()); }
    // Any .lng text (LF or CRLF) as file bytes: UTF-16LE, BOM, CRLF.
    static QByteArray encode(const QString& text);

    static QString escape(const QString& value);
    static QString unescape(const QString& value);

    // Header lines in file order.
    QList<QPair<QString, QString>> header;
    // Window sections in file order (the constants section is kept apart).
    QList<Section> sections;
    // The [$CONSTANTS] section in file order: name -> text.
    QList<QPair<QString, QString>> constants;

    QString headerValue(const QString& key) const;
    // The LANGID header value, or 0 when missing or not a number.
    int langId() const;
    const Section* section(const QString& name) const;
    Section& addSection(const QString& name);
};

}  // namespace corvane
