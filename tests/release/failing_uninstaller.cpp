// Stands in for an installed copy's uninstaller that fails: whatever it is asked, it changes nothing
// and ends with exit code 3.
int main()
{
    return 3;
}
