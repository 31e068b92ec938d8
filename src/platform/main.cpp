// The client program: the Linux shell around the game (see AppController.h).
#include "platform/AppController.h"

int main(int argc, char** argv) {
    return Tessarine::ShellMain(argc, argv);
}
