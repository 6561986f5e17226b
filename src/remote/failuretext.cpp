#include "remote/failuretext.h"

#include <QException>

#include "remote/ftperror.h"

namespace Orvanta {

QString failureText(const std::exception_ptr &failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            return failureText(wrapped.exception());
        return QString::fromUtf8(wrapped.what());
    } catch (const FTPError &error) {
        return error.errorDescription();
    } catch (const LocalReadError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

std::optional<FTPError> engineError(const std::exception_ptr &failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException &wrapped) {
        return engineError(wrapped.exception());
    } catch (const FTPError &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Orvanta
