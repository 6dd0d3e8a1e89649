#pragma once

// I/O error codes, numbered as the system's file layer numbers them.
constexpr int kIoFileNotFound = 2;
constexpr int kIoPathNotFound = 3;
constexpr int kIoAccessDenied = 5;
constexpr int kIoReadError = 100;   // read beyond the end or device error
constexpr int kIoWriteError = 101;  // disk full, device error
