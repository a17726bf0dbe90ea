// The radio's serial port over termios: raw 8N1 without flow control, reads
// that never wait, one write per call. A device that goes away (a pulled USB
// adapter, a closed pseudo-terminal) marks the port failed; from then on reads
// and writes cost nothing until the port is closed and opened again.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class SerialPort {
public:
    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing; closes a port opened before.
    virtual bool Open(const std::string& device);
    // Raw mode, 8 data bits, no parity, 1 stop bit, no flow control, then RTS
    // and DTR inactive. False for a speed the system does not know.
    virtual bool Configure(int baud);
    // Everything that is waiting, without waiting for more.
    virtual std::string ReadAvailable();
    // Writes all of bytes, waiting at most about a second for the device.
    virtual void Write(const std::string& bytes);
    // Drops whatever is waiting in either direction.
    virtual void Purge();
    virtual void Close();

    virtual bool IsOpen() const { return fd_ >= 0; }
    virtual bool Failed() const { return failed_; }
    // What went wrong last, with what was being done: "opening /dev/ttyS1: ...".
    virtual std::string LastError() const { return lastError_; }
    const std::string& Device() const { return device_; }

private:
    void Fail(const std::string& doing, int err);

    int fd_ = -1;
    bool failed_ = false;
    std::string device_;
    std::string lastError_;
};

// "COM 2" and "COM2" name /dev/ttyS1; any other text is a device path as it is.
std::string DeviceForComPort(const std::string& name);

// Whether a ttyS device has a UART behind it: it opens and its serial line
// information names a port type.
bool UartAnswers(const std::string& device);

// The serial devices under devRoot (ttyS*, ttyUSB*, ttyACM* and serial/by-id/*)
// in natural order, so ttyS2 comes before ttyS10. A ttyS device is listed
// only when uartAnswers says so, so that a machine without serial hardware
// does not offer its 32 empty lines.
std::vector<std::string> ListSerialPorts(
    const std::string& devRoot = "/dev",
    const std::function<bool(const std::string&)>& uartAnswers = UartAnswers);

// Natural order of names: runs of digits compare by their value.
bool NaturalLess(const std::string& a, const std::string& b);

// The termios speed constant for a baud rate; false when there is none.
bool BaudToSpeed(int baud, unsigned int& speed);

}  // namespace platform
