#pragma once
// TfmSetMySQL: the connection dialog the connect loop shows after a failed
// attempt. It reads and writes no settings: the caller fills it, shows it
// modally and takes the values back on OK.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

struct MySqlDialogValues {
    QString host;
    QString port;
    QString user;
    QString password;
    QString database;
    bool embedded = true;
};

class TfmSetMySQL : public QDialog {
    Q_OBJECT
public:
    explicit TfmSetMySQL(QWidget* parent = nullptr);

    void setValues(const MySqlDialogValues& values);
    MySqlDialogValues values() const;

private:
    void chEmbedMysqlClick();
    void TeButton2Click();
    // The note beside the port: a networked "localhost" with a port other
    // than 3306 is reached over TCP at 127.0.0.1, not over the local socket.
    void refreshTcpNote();

    QLabel* m_lbHost = nullptr;
    QLabel* m_lbPort = nullptr;
    QLabel* m_lbUser = nullptr;
    QLabel* m_lbPassword = nullptr;
    QLineEdit* m_edHost_Name = nullptr;
    QLineEdit* m_edHost_Port = nullptr;
    QLineEdit* m_edHost_User = nullptr;
    QLineEdit* m_edHost_Password = nullptr;
    QLineEdit* m_edBase = nullptr;
    QLabel* m_lbTcpNote = nullptr;
    QCheckBox* m_chEmbedMysql = nullptr;
};

}  // namespace corvane
