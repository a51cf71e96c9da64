-- The maker's server tables that the program reads: one controller's
-- connection record, its periodic status records and its events.
CREATE DATABASE vormex CHARACTER SET utf8mb4;
USE vormex;

CREATE TABLE conn_log (
  SerialNO VARCHAR(20) NOT NULL,
  FW_VER VARCHAR(20), SQL_VER VARCHAR(20), MB_VER VARCHAR(20),
  Customer_ID INT, Boiler_ID INT, HW_Revision INT, Recipe_NO INT, RTCprog_NO INT,
  Events_NO INT, GRdata_NO INT, ADC_NO INT, DAC_NO INT, SW_features INT, RS485_no INT,
  MIXvalvles_NO INT, MirrorReg_NO INT, HOST_IP VARCHAR(40), HOST_IP_static VARCHAR(40),
  CMD_Enable INT, DEFCON INT, RX_bytes INT, Emer_active INT, CONN_time DATETIME,
  KEY (SerialNO)
);

CREATE TABLE status_runtime (
  SerialNO VARCHAR(20) NOT NULL, CONN_time DATETIME NOT NULL,
  Status_ID INT, Texaust INT, Tflame INT, Tboiler INT, Treturn INT, Ignition_tryes INT,
  Toutside INT, Tinside INT, TVormex INT, Network_speed INT, Lambda INT, Chamber_pa INT,
  Tboiler_now INT, Steam_Press INT, Signals INT,
  KEY (SerialNO, CONN_time)
);

CREATE TABLE log_events (
  SerialNO VARCHAR(20) NOT NULL, CONN_time DATETIME NOT NULL,
  Events_ID INT, data1 INT, data2 INT,
  KEY (SerialNO, CONN_time)
);
