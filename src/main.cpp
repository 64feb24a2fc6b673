// The command line, start-up, the main loop and shut-down.
int main() { return 0; }
