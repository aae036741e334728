// Placeholder entry point until the binding layer registers the classes.
#include <Python.h>

static PyModuleDef qarn_module = {PyModuleDef_HEAD_INIT, "qarn", "", 0, nullptr, nullptr, nullptr, nullptr, nullptr};

PyMODINIT_FUNC PyInit_qarn() { return PyModule_Create(&qarn_module); }
