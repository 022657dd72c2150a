#pragma once
// The registry store's text format, apart from how the store reaches the
// file. Not part of the library's interface.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace shop::regfile {

// One file, as read. Every key and value remembers the line it came from and
// the comment or blank lines above it, so a rewrite gives back unchanged
// whatever it did not touch, byte for byte, even text that is not UTF-8.
struct Value
{
    QString name;
    QString data;
    QByteArray line;   // as read; null once written anew
    QByteArray before; // comment and blank lines above it
};

struct Key
{
    QString name;
    QList<Value> values;
    QByteArray line;
    QByteArray before;

    Value *find(const QString &valueName);
    /// The value of that name, added at the end when missing.
    Value &findOrAdd(const QString &valueName);
    /// Stores data under the name, to be written anew.
    void setValue(const QString &valueName, const QString &data);
    bool removeValue(const QString &valueName);

private:
    qsizetype indexOf(const QString &valueName) const;
    mutable QHash<QString, qsizetype> m_index; // folded value name -> position, for long keys
};

struct File
{
    QList<Key> keys;
    QByteArray trailer; // comment and blank lines after the last item

    Key *find(const QString &keyName);
    const Key *find(const QString &keyName) const;
    Key &add(const QString &keyName);
    /// Removes the key and every key below it; how many went.
    qsizetype removeTree(const QString &keyName);

private:
    QHash<QString, qsizetype> m_index; // folded key name -> position
};

/// Key paths lose their trailing backslashes: "A\B\" is "A\B".
QString normaliseKey(QString key);

/// Reads the text; false with "line N: what" in *error when it is damaged.
bool parse(const QByteArray &text, File &file, QString *error);
QByteArray serialise(const File &file);

/// Why a name cannot be written and read back as it is; empty when it can.
QString keyNameProblem(const QString &name);
QString valueNameProblem(const QString &name);

} // namespace shop::regfile
