#pragma once

#include <QStringList>
#include <stdexcept>

namespace report {

// Whatever keeps a layout from being prepared or written, with every problem found.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QStringList& problems)
        : std::runtime_error(problems.join(QLatin1Char('\n')).toStdString()), m_problems(problems)
    {
    }
    explicit ReportError(const QString& problem) : ReportError(QStringList{problem}) {}

    const QStringList& problems() const { return m_problems; }

private:
    QStringList m_problems;
};

} // namespace report
