#include "registryfile_p.h"

#include "propertybag.h" // escapeText / unescapeText

namespace shop::regfile {

// File format, readable and editable by an administrator:
//
//   [HKEY_CURRENT_USER\Software\VELTRA5\System\Setting]
//   "SqlServerName"="sqlite:demo"
//
// Text inside quotes uses the escapes of the property bag (\\ \" \n \r \t \0
// \uXXXX). Key lines have no escapes, which is why key names holding line
// breaks or control characters are refused. Lines starting with ; or # are
// comments.

namespace {
// Names match without regard to case; the folded form is the lookup key, so
// a file of many keys reads in time proportional to its size.
QString fold(const QString &s) { return s.toCaseFolded(); }

template<typename Item>
void reindex(QHash<QString, qsizetype> &index, const QList<Item> &items)
{
    index.clear();
    index.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        index.insert(fold(items[i].name), i);
}

QString shown(const QString &name)
{
    return QLatin1Char('"') + escapeText(name) + QLatin1Char('"');
}

// Characters no name may hold: the file is read line by line (and editors
// break lines at the Unicode separators too), NUL ends the name for the
// station's callers, and a broken surrogate has no UTF-8 form.
QString characterProblem(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029)
            return QStringLiteral("a line break");
        if (c == 0)
            return QStringLiteral("a NUL character");
        if (c < 0x20 || c == 0x7F)
            return QStringLiteral("the control character U+%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            return QStringLiteral("half of a UTF-16 surrogate pair");
    }
    return QString();
}
} // namespace

// Most keys hold a value or two: those are searched in place, and only a
// key with many values gets an index.
constexpr qsizetype kIndexFrom = 16;

qsizetype Key::indexOf(const QString &valueName) const
{
    if (values.size() < kIndexFrom) {
        for (qsizetype i = 0; i < values.size(); ++i)
            if (values[i].name.compare(valueName, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    if (m_index.size() != values.size())
        reindex(m_index, values);
    return m_index.value(fold(valueName), -1);
}

Value *Key::find(const QString &valueName)
{
    const qsizetype i = indexOf(valueName);
    return i < 0 ? nullptr : &values[i];
}

Value &Key::findOrAdd(const QString &valueName)
{
    if (Value *v = find(valueName))
        return *v;
    if (!m_index.isEmpty())
        m_index.insert(fold(valueName), values.size());
    values.append({valueName, QString(), QByteArray(), QByteArray()});
    return values.last();
}

void Key::setValue(const QString &valueName, const QString &data)
{
    Value &v = findOrAdd(valueName);
    v.data = data;
    v.line = QByteArray();
}

bool Key::removeValue(const QString &valueName)
{
    const qsizetype i = indexOf(valueName);
    if (i < 0)
        return false;
    values.removeAt(i);
    m_index.clear();
    return true;
}

Key *File::find(const QString &keyName)
{
    const auto it = m_index.constFind(fold(keyName));
    return it == m_index.cend() ? nullptr : &keys[*it];
}

const Key *File::find(const QString &keyName) const
{
    const auto it = m_index.constFind(fold(keyName));
    return it == m_index.cend() ? nullptr : &keys[*it];
}

Key &File::add(const QString &keyName)
{
    if (Key *k = find(keyName))
        return *k;
    m_index.insert(fold(keyName), keys.size());
    Key k;
    k.name = keyName;
    keys.append(std::move(k));
    return keys.last();
}

qsizetype File::removeTree(const QString &keyName)
{
    const QString below = keyName + QLatin1Char('\\');
    const qsizetype removed = keys.removeIf([&](const Key &k) {
        return k.name.compare(keyName, Qt::CaseInsensitive) == 0 || k.name.startsWith(below, Qt::CaseInsensitive);
    });
    if (removed)
        reindex(m_index, keys);
    return removed;
}

QString normaliseKey(QString key)
{
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

bool parse(const QByteArray &text, File &file, QString *error)
{
    file = File();
    QByteArray pending; // comment and blank lines waiting for their item
    Key *current = nullptr;
    qsizetype n = 0;
    // The newline ending the last line starts none.
    for (qsizetype start = 0; start < text.size(); ++n) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArray raw = text.sliced(start, end - start);
        start = end + 1;
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) {
            pending += raw + '\n';
            continue;
        }
        auto bad = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return false;
        };
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')) || t.size() < 3)
                return bad(QStringLiteral("a key line must read [path]"));
            const QString name = normaliseKey(t.mid(1, t.size() - 2));
            const bool again = file.find(name) != nullptr;
            current = &file.add(name);
            // A key written twice is one key; its first line stands for it.
            if (!again) {
                current->line = raw;
                current->before = pending;
            } else {
                if (current->values.isEmpty())
                    current->before += pending;
                else
                    current->values.last().before += pending;
            }
            pending.clear();
            continue;
        }
        if (!current)
            return bad(QStringLiteral("a value before any key"));
        // "name"="data"
        if (!t.startsWith(QLatin1Char('"')))
            return bad(QStringLiteral("a value line must read \"name\"=\"data\""));
        qsizetype i = 1;
        for (; i < t.size() && t[i] != QLatin1Char('"'); ++i)
            if (t[i] == QLatin1Char('\\')) ++i;
        if (i >= t.size() || i + 2 >= t.size() || t[i + 1] != QLatin1Char('=') || t[i + 2] != QLatin1Char('"')
            || !t.endsWith(QLatin1Char('"')) || t.size() < i + 4)
            return bad(QStringLiteral("a value line must read \"name\"=\"data\""));
        QString why;
        auto name = unescapeText(QStringView(t).mid(1, i - 1), &why);
        auto data = unescapeText(QStringView(t).mid(i + 3, t.size() - i - 4), &why);
        if (!name || !data)
            return bad(why);
        Value &v = current->findOrAdd(*name);
        v.data = *data;
        v.line = raw;
        v.before += pending;
        pending.clear();
    }
    file.trailer = pending;
    return true;
}

QByteArray serialise(const File &file)
{
    QByteArray out;
    auto writeValues = [&out](const Key &k) {
        for (const Value &v : k.values) {
            out += v.before;
            if (!v.line.isNull())
                out += v.line;
            else
                out += '"' + escapeText(v.name).toUtf8() + "\"=\"" + escapeText(v.data).toUtf8() + '"';
            out += '\n';
        }
    };
    // Keys read from the file come first, in their order, with the lines
    // after the last of them; keys added since follow, one block each.
    qsizetype i = 0;
    for (; i < file.keys.size() && !file.keys[i].line.isNull(); ++i) {
        const Key &k = file.keys[i];
        out += k.before + k.line + '\n';
        writeValues(k);
    }
    out += file.trailer;
    for (; i < file.keys.size(); ++i) {
        const Key &k = file.keys[i];
        if (!out.isEmpty() && !out.endsWith("\n\n"))
            out += '\n';
        out += k.before + '[' + k.name.toUtf8() + "]\n";
        writeValues(k);
        out += '\n';
    }
    return out;
}

QString keyNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("a key name cannot be empty");
    const QString why = characterProblem(name);
    return why.isEmpty() ? why : QStringLiteral("the key name %1 cannot be stored: it holds %2").arg(shown(name), why);
}

QString valueNameProblem(const QString &name)
{
    const QString why = characterProblem(name);
    return why.isEmpty() ? why : QStringLiteral("the value name %1 cannot be stored: it holds %2").arg(shown(name), why);
}

} // namespace shop::regfile
