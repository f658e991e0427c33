// An embedding program's shared library made of our static libraries whole: what it exports is what
// tests/package/check-exports reads.
