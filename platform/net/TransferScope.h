#pragma once

#include <QByteArray>

namespace zrv {

// What the transfers of one task share, for a task that fetches many files (a pass of
// the update engine): the machine's trusted roots are read once, when the scope begins,
// and not at every transfer. It holds for the transfers that this thread makes while it
// lives; a root added meanwhile is used from the next scope on.
class TransferScope
{
public:
    TransferScope();
    ~TransferScope();
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

    // The roots the machine was told to trust, as PEM text: those of this thread's
    // innermost scope, else read now. A machine that cannot be read adds none.
    static QByteArray machineRoots();

private:
    static QByteArray readMachineRoots();

    QByteArray m_roots;
    TransferScope* m_outer;
};

} // namespace zrv
