#pragma once
// What an operation reports when it cannot do what was asked, with the text the clerk is
// shown. Two kinds: a Refusal turns down what the clerk typed or chose (a price that is no
// number, a missing heading, a phone no longer waiting), and an SqlError (sql.h) is the
// database failing a statement or unable to serve. Either way nothing was written. Windows
// catch Failure and show its text; they need not tell the kinds apart.

#include <QString>
#include <stdexcept>

class Failure : public std::runtime_error {
public:
    QString message() const { return m_message; }

protected:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}

private:
    QString m_message;
};

class Refusal : public Failure {
public:
    explicit Refusal(const QString &message) : Failure(message) {}
};
