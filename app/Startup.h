#pragma once
// The program's start-up and shut-down steps, run by main in this order: initialize, _Main,
// finalize.

void initialize();
int _Main();
void _Startup();
void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
void _MakeDefaultView();
void finalize();
