#pragma once
// Changes an environment variable for one test and restores it when the scope ends, also when
// the test leaves early by a failed assertion or an exception.

#include <QByteArray>
#include <QString>

#include <optional>

namespace testsupport {

class EnvironmentGuard {
public:
    // Sets `name` to `value` (an empty value sets it empty, it does not unset it). `apply`, when
    // given, runs after setting and again after restoring, for variables the C library reads
    // once (tzset for TZ).
    EnvironmentGuard(const char* name, const QString& value, void (*apply)() = nullptr)
        : name_(name), apply_(apply) {
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        qputenv(name, value.toUtf8());
        if (apply_)
            apply_();
    }
    ~EnvironmentGuard() {
        if (old_)
            qputenv(name_.constData(), *old_);
        else
            qunsetenv(name_.constData());
        if (apply_)
            apply_();
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    QByteArray name_;
    void (*apply_)();
    std::optional<QByteArray> old_; // empty: the variable was not set
};

} // namespace testsupport
