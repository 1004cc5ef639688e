// sillow: the show.
int main() { return 0; }
