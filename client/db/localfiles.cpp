/*
 * Reads the station's two plain-text settings files as lines. readLines checks and loads a file,
 * splitPlainLines cuts its UTF-8 text into lines, and readWinIni or readRegAddress take the lines
 * they need, reporting any problem with the file's absolute path. winIniText writes the four-line
 * form back, which reads back the same unless a value holds a line break.
 */
#include "db/localfiles.h"

#include <QFile>
#include <QFileInfo>

namespace shopdb {

QStringList splitPlainLines(const QByteArray &bytes)
{
    QStringList lines;
    const QString text = QString::fromUtf8(bytes);
    QString line;
    bool pending = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone CR also ends a line, and CR LF counts once: "a\r\nb\rc" gives a, b, c.
        if (c == u'\r' || c == u'\n') {
            lines.append(line);
            line.clear();
            pending = false;
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            line.append(c);
            pending = true;
        }
    }
    // Only a last line holding characters is added: "a\n" gives one line, while "a\n\n" gives "a"
    // and an empty line.
    if (pending)
        lines.append(line);
    return lines;
}

static bool readLines(const QString &path, QStringList *lines, QString *error)
{
    QFile file(path);
    if (!file.exists()) {
        *error = QStringLiteral("The file %1 does not exist.").arg(QFileInfo(path).absoluteFilePath());
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The file %1 cannot be read: %2.")
                         .arg(QFileInfo(path).absoluteFilePath(), file.errorString());
        return false;
    }
    *lines = splitPlainLines(file.readAll());
    return true;
}

bool readWinIni(const QString &path, WinIni *out, QString *error)
{
    // error may be null; messages then go to a local string and are dropped.
    QString dummy;
    QString &err = error ? *error : dummy;
    QStringList lines;
    if (!readLines(path, &lines, &err))
        return false;
    static const char *const what[4] = {"the database server (line 1)", "the database name (line 2)",
                                        "the database user (line 3)", "the database password (line 4)"};
    // Lines past the fourth are ignored; with two lines, the message lists the user and password
    // as missing.
    if (lines.size() < 4) {
        QStringList missing;
        for (int i = int(lines.size()); i < 4; ++i)
            missing.append(QString::fromLatin1(what[i]));
        err = QStringLiteral("The file %1 has %2 of its 4 lines; missing: %3.")
                      .arg(QFileInfo(path).absoluteFilePath())
                      .arg(lines.size())
                      .arg(missing.join(QStringLiteral(", ")));
        return false;
    }
    out->server = lines.at(0);
    out->database = lines.at(1);
    out->user = lines.at(2);
    // The password is kept untrimmed, so spaces at its ends stay part of it.
    out->password = lines.at(3);
    return true;
}

QByteArray winIniText(const WinIni &ini)
{
    return (ini.server + QStringLiteral("\r\n") + ini.database + QStringLiteral("\r\n") + ini.user
            + QStringLiteral("\r\n") + ini.password + QStringLiteral("\r\n"))
            .toUtf8();
}

bool readRegAddress(const QString &path, QString *keyName, QString *error)
{
    QString dummy;
    QString &err = error ? *error : dummy;
    QStringList lines;
    if (!readLines(path, &lines, &err))
        return false;
    // A file holding only a line break gives one empty line, so it passes this check with an empty
    // key name.
    if (lines.isEmpty()) {
        err = QStringLiteral("The file %1 is empty; its first line must name the registry key.")
                      .arg(QFileInfo(path).absoluteFilePath());
        return false;
    }
    *keyName = lines.first();
    return true;
}

} // namespace shopdb
