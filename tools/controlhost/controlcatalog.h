#pragma once
#include "shared/shopcontrolabi.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QLibrary;
class QWidget;

namespace controlhost {

/// One creatable control class, with the library that serves it.
struct ControlClassInfo
{
    QString progId;
    QString classId;
    QString className;   ///< the Qt class name, namespace included
    QString typeLibrary;
    QString description;
    QString libraryPath;
};

/// The control libraries of a folder, opened through their C class factory.
/// Libraries stay loaded for the catalog's lifetime (and beyond: widgets
/// created from them may outlive it), so nothing is ever unloaded.
class ControlCatalog
{
public:
    ControlCatalog();
    ~ControlCatalog();
    ControlCatalog(const ControlCatalog &) = delete;
    ControlCatalog &operator=(const ControlCatalog &) = delete;

    /// Opens every shared library of the folder that exports the factory.
    /// Libraries without it are not control libraries and are passed over
    /// silently; one with another interface version is reported in problems().
    /// Returns the number of control libraries added.
    int addFolder(const QString &folder);
    /// Opens one library file; false (with problems() saying why) when it
    /// cannot be loaded or is no control library of this interface version.
    bool addLibrary(const QString &path);
    /// Opens the shop's control libraries by their installed names (with
    /// their SONAME) in an installed library folder; a library that is not
    /// there is passed over. Returns the number of control libraries added.
    int addInstalled(const QString &libraryFolder);
    /// The installed library folder as seen from an installed program.
    static QString installedFolder();
    /// Opens the libraries the per-user registry store names for registered
    /// classes (HKEY_CURRENT_USER\Software\Classes\CLSID\{id}, value
    /// InprocServer32), the way the shop's programs find a control by its
    /// ProgID. Returns the number of libraries added.
    int addRegistered();

    /// Runs each loaded library's self-registration (or its removal); a
    /// library that fails is named in problems(). Returns the number that
    /// succeeded.
    int registerServers();
    int unregisterServers();

    const QList<ControlClassInfo> &classes() const { return m_classes; }
    /// The class served under a ProgID or a class id (braces optional, any case).
    const ControlClassInfo *find(const QString &progIdOrClassId) const;
    /// Creates a control; nullptr (with *error) for a name no library serves.
    QWidget *create(const QString &progIdOrClassId, QWidget *parent, QString *error = nullptr) const;

    /// The listed class a control belongs to (class names are unique across
    /// the shop's libraries: they live in namespaces where they would clash).
    const ControlClassInfo *classOf(const QWidget *control) const;

    QStringList libraries() const;
    QStringList problems() const { return m_problems; }

    /// The folder a program's control libraries are looked up in by default:
    /// the program's own folder, where the build puts them.
    static QString defaultFolder();

private:
    struct Library;
    std::vector<std::unique_ptr<Library>> m_libraries;
    QList<ControlClassInfo> m_classes;
    QStringList m_problems;
};

/// "{X}" for a class id written with or without braces.
QString normalisedClassId(const QString &id);

} // namespace controlhost
