// A library that the sample image imports from disk: by name and by ordinal (NONAME in the
// .def file), so the mapper's LoadLibrary path and ordinal imports run for real.
extern "C" int DepTwice(int value)
{
    return 2 * value;
}

extern "C" int DepMagic()
{
    return 0x5EED;
}
