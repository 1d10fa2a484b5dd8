#pragma once
// The main window's commands 数据备份, 数据恢复, 数据初始化 and 数据迁移... and the automatic
// backup after the exit question: the questions, file dialogs and messages around
// BackupStore and Migration.

#include <QObject>
#include <QString>
#include <functional>

class TMAIN;

class BackupCommands : public QObject {
    Q_OBJECT
public:
    // Connects the commands to the menu items N3, N12, N4 and N40 and to the exit of
    // `mainWindow`.
    static BackupCommands *install(TMAIN &mainWindow);

    explicit BackupCommands(TMAIN &mainWindow);

    void backup();
    void restore();
    void initialise();
    // Copies the program's database into an empty database the clerk names: a file path or
    // a server's postgresql:// address.
    void migrate();
    void backUpAtExit();

    // The name the backup dialog proposes: today's date at first, then the name last chosen.
    QString proposedName() const { return m_proposedName; }
    // How the program ends after a restore (at once: no exit question, no automatic backup).
    void setEndProgram(std::function<void()> endProgram);

private:
    TMAIN &m_mainWindow;
    QString m_proposedName;
    std::function<void()> m_endProgram;
};
