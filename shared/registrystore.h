#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace shop {

namespace regfile { struct File; }

/// The per-user registry: one text file holding keys (paths such as
/// "HKEY_CURRENT_USER\Software\VELTRA5\System\Setting") and their string
/// values. Key names match without regard to case, as on the desktop the
/// shop's programs came from. Every read goes to the file, so two programs of
/// the shop see each other's writes at once.
///
/// Every change holds a lock file (the store's name + ".lock") from reading
/// to the atomic rename, so programs writing at the same time lose no
/// update. A rewrite keeps every line it does not change byte for byte
/// (comments, text that is not UTF-8) and the file's owner and mode. Names
/// the file cannot hold (line breaks, NUL, control characters, broken
/// surrogates) are refused and nothing is written.
///
/// The file is $SHOP_REGISTRY_FILE when set, else
/// $XDG_CONFIG_HOME/drycleaning/registry.txt (~/.config when XDG is unset).
class RegistryStore
{
public:
    explicit RegistryStore(QString filePath);
    static RegistryStore user();
    static QString userFilePath();

    QString filePath() const { return m_path; }

    bool keyExists(const QString &key) const;
    /// Creates the key and the keys above it; true when it exists afterwards.
    bool createKey(const QString &key);
    bool deleteKey(const QString &key);
    QStringList keys() const;
    /// Value names of a key, in the order they were first written.
    QStringList valueNames(const QString &key) const;
    /// Names and data of a key's values, in that order, from one read.
    QList<std::pair<QString, QString>> values(const QString &key) const;

    std::optional<QString> value(const QString &key, const QString &name) const;
    /// Writes into an existing key only; false when the key is missing, the
    /// name cannot be stored or the file cannot be written.
    bool setValue(const QString &key, const QString &name, const QString &data);
    bool deleteValue(const QString &key, const QString &name);

    /// The last failure of a read or write, for tools that report it; empty
    /// after a call that succeeded or found nothing.
    QString lastError() const { return m_error; }

    /// How long a change waits for another program's change to finish.
    static constexpr int kLockWaitMs = 10000;

private:
    enum class Change { Failed, None, Made };
    template<typename Edit>
    bool update(Edit edit);
    bool load(regfile::File &f) const;
    bool save(const regfile::File &f);
    QString m_path;
    mutable QString m_error;
};

} // namespace shop
