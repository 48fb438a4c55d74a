// A separate Zelvane instance for the tests: sets up the environment, prints
// its temporary folder, whether another instance ran and its undo-stack
// folder, then stays alive
// until its standard input closes.
#include "jobs/Env.h"

#include <iostream>
#include <string>

int main()
{
    if (!TEnv::Initialize()) return 1;
    std::cout << TEnv::GetTmpPath() << "\n"
              << (TEnv::IsAnotherInstanceRunning() ? "other" : "alone") << "\n"
              << TEnv::GetStackPath() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
