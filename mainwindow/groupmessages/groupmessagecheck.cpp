/*
 * Refuses malformed group messages by checking each field's JSON type and text length before any
 * reader acts on them. reportProblem chooses the fields by report key and unwraps a value given as
 * an object or as JSON text. sentenceProblem checks a text message and each of its translations.
 * Both go through firstProblem, which reports the first failing field of an ordered list. Content
 * that is not a JSON object yields an empty text, leaving the refusal to the readers.
 */
#include "groupmessagecheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

enum class Kind { Text, TextOrNumber, Number };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return "a string";
    case Kind::TextOrNumber:
        return "a string or a number";
    case Kind::Number:
        return "a number";
    }
    return "";
}

QString typeName(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    case QJsonValue::Undefined:
        break;
    }
    return "undefined";
}

// The problem of one field when present; an absent field is the readers' to handle.
QString fieldProblem(const QJsonObject &o, const QString &key, Kind kind, bool limitLength)
{
    if (!o.contains(key))
        return QString();
    const QJsonValue v = o.value(key);
    // Number accepts only JSON numbers, so an offset sent as "12" gives "offset is a string, not a
    // number".
    const bool ok = kind == Kind::Text ? v.isString()
                    : kind == Kind::Number ? v.isDouble()
                                           : v.isString() || v.isDouble();
    if (!ok)
        return QString("%1 is %2, not %3").arg(key, typeName(v), kindName(kind));
    // Length is counted in UTF-16 units and applies to any string value, TextOrNumber fields
    // included. A 4097-unit content gives "content is longer than 4096 characters (4097)".
    if (limitLength && v.isString() && v.toString().size() > GroupMessageCheck::kMaxTextLength)
        return QString("%1 is longer than %2 characters (%3)")
            .arg(key)
            .arg(GroupMessageCheck::kMaxTextLength)
            .arg(v.toString().size());
    return QString();
}

QString firstProblem(const QJsonObject &o, const QVector<QPair<const char *, Kind>> &fields, bool limitLength)
{
    // Only the first failing field in list order is reported; the fields after it are not checked.
    for (const auto &f : fields) {
        const QString problem = fieldProblem(o, QString::fromLatin1(f.first), f.second, limitLength);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

bool isObjectKey(const QString &key)
{
    return key == QLatin1String("UPDATE_SRT") || key == QLatin1String("DELETE_SRT")
           || key == QLatin1String("SPEAKER_UPDATED");
}

bool isScalarKey(const QString &key)
{
    return key == QLatin1String("MEETING_SWITCH") || key == QLatin1String("SRT_SWITCH")
           || key == QLatin1String("CLEAN_SRT") || key == QLatin1String("DETECT_LANG");
}

} // namespace

QString GroupMessageCheck::reportProblem(const QString &content, const QString &key)
{
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    if (!doc.isObject() || !doc.object().contains("value"))
        return QString();
    const QJsonValue value = doc.object().value("value");
    // Scalar keys check the value itself as text or number, with the length limit.
    if (isScalarKey(key))
        return fieldProblem(doc.object(), "value", Kind::TextOrNumber, true);
    if (!isObjectKey(key))
        return QString(); // its value is not read
    QJsonObject payload;
    // A string that does not parse to an object, or a value of any other type, passes here.
    if (value.isObject()) {
        payload = value.toObject();
    } else if (value.isString()) {
        const QJsonDocument inner = QJsonDocument::fromJson(value.toString().toUtf8());
        if (!inner.isObject())
            return QString();
        payload = inner.object();
    } else {
        return QString();
    }
    if (key == QLatin1String("UPDATE_SRT"))
        return firstProblem(payload,
                            {{"offset", Kind::Number}, {"duration", Kind::Number}, {"lang", Kind::Number},
                             {"content", Kind::Text}},
                            true);
    if (key == QLatin1String("DELETE_SRT"))
        return firstProblem(payload, {{"offset", Kind::Number}, {"duration", Kind::Number}}, true);
    // The only object key left here is SPEAKER_UPDATED.
    return firstProblem(payload,
                        {{"offset", Kind::Number}, {"duration", Kind::Number}, {"text", Kind::Text},
                         {"speakerId", Kind::Text}, {"speakerName", Kind::Text}},
                        true);
}

QString GroupMessageCheck::sentenceProblem(const QString &content, bool limitLength)
{
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    if (!doc.isObject())
        return QString();
    const QJsonObject o = doc.object();
    QString problem = firstProblem(o,
                                   {{"userId", Kind::Text}, {"groupId", Kind::Text}, {"textId", Kind::Text},
                                    {"srcContent", Kind::Text}, {"srcLang", Kind::TextOrNumber},
                                    {"type", Kind::TextOrNumber}, {"offset", Kind::TextOrNumber},
                                    {"duration", Kind::TextOrNumber}},
                                   limitLength);
    // transLanguages is optional. When present it must be an array of objects, each with a valid
    // tarLang and tarContent, and the first bad element ends the check.
    if (!problem.isEmpty() || !o.contains("transLanguages"))
        return problem;
    const QJsonValue trans = o.value("transLanguages");
    if (!trans.isArray())
        return "transLanguages is " + typeName(trans) + ", not an array";
    for (const QJsonValue &element : trans.toArray()) {
        if (!element.isObject())
            return "a transLanguages element is " + typeName(element) + ", not an object";
        problem = firstProblem(element.toObject(), {{"tarLang", Kind::TextOrNumber}, {"tarContent", Kind::Text}},
                               limitLength);
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}
