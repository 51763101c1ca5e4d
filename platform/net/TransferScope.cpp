/*
 * Keeps a per-thread chain of scopes linked through m_outer; machineRoots() answers from the
 * innermost scope, whose roots were read when it was built, and otherwise reads the machine's
 * roots now.
 */
#include "net/TransferScope.h"

#include "machine/Debug.h"
#include "machine/Machine.h"
#include "net/TrustedRoots.h"

#include <exception>

namespace zrv {
namespace {

thread_local TransferScope* innermost = nullptr;

} // namespace

TransferScope::TransferScope() : m_roots(readMachineRoots()), m_outer(innermost)
{
    innermost = this;
}

TransferScope::~TransferScope()
{
    // Restores the enclosing scope, so nested scopes must end in reverse order of their creation.
    innermost = m_outer;
}

QByteArray TransferScope::machineRoots()
{
    return innermost ? innermost->m_roots : readMachineRoots();
}

QByteArray TransferScope::readMachineRoots()
{
    try {
        return TrustedRoots::pem(Machine::current());
    } catch (const std::exception& e) {
        trace(QStringLiteral("trusted roots: %1").arg(QString::fromLocal8Bit(e.what())));
        return {};
    }
}

} // namespace zrv
