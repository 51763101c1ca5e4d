/*
 * Reads the program resource and writes it through writeMachineFile, turning any std::exception
 * into false.
 */
#include "install/ResourceFile.h"

#include "install/MachineFile.h"
#include "install/ProgramResources.h"

namespace zrv::setup {

bool writeResourceToFile(const QString& name, const QString& type, const QString& targetPath)
{
    try {
        return writeMachineFile(targetPath, programResource(name, type));
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace zrv::setup
