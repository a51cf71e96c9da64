/*
 * Gives the maker-file tests a clean start and two sample files to serve. The fixture wraps the
 * main window fixture and resets the maker-file state both before and after each test, since that
 * state is global. The samples are shared constants: tests compare stored settings with their
 * values and build faulty variants by replacing text in them.
 */
#pragma once
// The maker-file tests' fixture and sample files.

#include "link/makerservers.h"
#include "mainwin/makerfiles.h"

#include "tests/mainwin/mainwinfixture.h"

class MakerFilesFixture : public MainwinFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so its services and main state are in place before the maker-file
        // state is reset; TearDown runs in the opposite order.
        MainwinFixture::SetUp();
        reset_maker_files_state();
    }
    void TearDown() override
    {
        reset_maker_files_state();
        MainwinFixture::TearDown();
    }
};

// Tests replace exact pieces of this text, such as "SQL_UDP_RATE=12\r\n", so an edit here must be
// carried over to them. The two SQL addresses differ in their last number, which makes a swap
// visible. The push tests also count on rate 12 being what the simulated controller already holds,
// so that the good file causes no write for it.
inline const QByteArray kServerFile = "[Passwd]\r\n"
                                      "PWD_CHG=CAMBIO-42\r\n"
                                      "[SQL_server_log]\r\n"
                                      "SQL_name_server=dati.stelmar\r\n"
                                      "SQL_IP_server=10.1.2.3\r\n"
                                      "SQL_IP_server2=10.1.2.4\r\n"
                                      "SQL_UDP_PORT=7001\r\n"
                                      "SQL_UDP_RATE=12\r\n"
                                      "[NTP_server]\r\n"
                                      "NTP_IP_server=10.9.9.9\r\n"
                                      "[My_SQL_Server]\r\n"
                                      "Mysql_IP_server=mysql.example\r\n"
                                      "Mysql_User=lettore\r\n"
                                      "Mysql_Passwd=segreta\r\n"
                                      "[CHK_version]\r\n"
                                      "Quarvel_Major=3\r\n"
                                      "Quarvel_Minor=10\r\n"
                                      "Quarvel_Release=2\r\n"
                                      "[Demo_Baord_Stelmar]\r\n"
                                      "Demo_name=demo.example\r\n"
                                      "Demo_IP=10.5.5.5\r\n"
                                      "Demo_TCP_PORT=502\r\n"
                                      "Passwd_RO=ro\r\n"
                                      "Passwd_RW=rw\r\n"
                                      "Passwd_URO=uro\r\n"
                                      "Passwd_URW=urw\r\n";

// Its lines end in a bare line feed where the server file uses carriage return and line feed, so
// both endings get read. Adding bPopLogin would break the log check for a missing key in
// GoodFetchOfBothFiles.
inline const QByteArray kEmailFile = "[Email]\n"
                                     "SMTPHost=smtp.example\n"
                                     "POP3Host=pop.example\n"
                                     "From_email=da@example\n"
                                     "From_Name=Stelmar\n"
                                     "To_email=a@example\n"
                                     "To_Name=Assistenza\n"
                                     "Cc_Email=cc@example\n"
                                     "Cc_Name=Copia\n"
                                     "BCc_Email=bcc@example\n"
                                     "UseAuthentication=false\n"
                                     "UserName_Auth=utente\n"
                                     "Password_auth=pw\n"
                                     "bReceipt=no\n";
