#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;

namespace plist {

// The control's About box: picture, name, version, one line on what it is
// for, a button to the product's web page and OK.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *owner = nullptr);

    static QUrl webPage();

    QPushButton *webButton() const { return m_web; }
    QPushButton *okButton() const { return m_ok; }

private:
    QPushButton *m_web = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace plist
