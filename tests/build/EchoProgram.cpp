// The program a Compile and Run test runs on Windows: it asks for a name on
// its console, reads it, and says it back.

#include <iostream>
#include <string>

int main()
{
    std::cout << "Your name? " << std::flush;
    std::string name;
    std::getline(std::cin, name);
    std::cout << "You typed: " << name << std::endl;
}
