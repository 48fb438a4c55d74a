#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TMessage::SetMode(EMsgMode::Test);
    TAtomParam::Initialize(std::string(ZELVANE_SOURCE_DIR) + "/data/atoms_v11.zvx");
    return 0;
}
