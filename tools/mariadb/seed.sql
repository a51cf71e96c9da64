-- Seed rows of the report tests, one serial per scenario.
USE vormex;

-- 00.1A.2B.3C.4D.5E: the full report between 2024-03-05 and 2024-03-07.
INSERT INTO conn_log (SerialNO, FW_VER, SQL_VER, MB_VER, Customer_ID, Boiler_ID, HOST_IP, Emer_active, CONN_time)
VALUES ('00.1A.2B.3C.4D.5E', '3.9', '1.0', '1.5.3', 8, 1, '192.0.2.7', 5, '2024-03-06 08:00:00');
INSERT INTO status_runtime (SerialNO, CONN_time, Status_ID, Texaust, Tflame, Tboiler, Treturn,
  Ignition_tryes, Toutside, Tinside, TVormex, Network_speed, Lambda, Chamber_pa, Tboiler_now,
  Steam_Press, Signals) VALUES
('00.1A.2B.3C.4D.5E', '2024-03-07 08:30:00', 3, 180, 600, 72, 60, 0, -5, 20, 35, 0, 750, -12, 75, 15, 0),
('00.1A.2B.3C.4D.5E', '2024-03-06 10:00:00', 99, -32001, 0, 70000, 0, 0, 3, 0, 0, 0, 1234, 5, 80, -32000, 0),
('00.1A.2B.3C.4D.5E', '2024-03-04 23:59:59', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1),
('00.1A.2B.3C.4D.5E', '2024-03-08 00:00:00', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1),
('00.1A.2B.3C.4D.5F', '2024-03-06 11:00:00', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
INSERT INTO log_events (SerialNO, CONN_time, Events_ID, data1, data2) VALUES
('00.1A.2B.3C.4D.5E', '2024-03-07 08:30:00', 6, 1, 2),
('00.1A.2B.3C.4D.5E', '2024-03-06 12:00:00', 106, -1, -32001),
('00.1A.2B.3C.4D.5E', '2024-03-05 06:00:00', 121, 0, 0),
('00.1A.2B.3C.4D.5E', '2024-03-05 00:00:00', 7, 255, 0),
('00.1A.2B.3C.4D.5F', '2024-03-06 11:00:00', 7, 1, 1);

-- Headers in service mode: makers 8, 15 and 3, last connected two days before the report.
INSERT INTO conn_log (SerialNO, FW_VER, Customer_ID, Boiler_ID, HOST_IP, Emer_active, CONN_time) VALUES
('00.00.00.00.08.00', '3.8', 8, 2, '198.51.100.8', 0, '2024-03-05 09:00:00'),
('00.00.00.00.0F.00', '3.8', 15, 1, '198.51.100.15', 0, '2024-03-05 09:00:00'),
('00.00.00.00.03.00', '3.8', 3, 1, '198.51.100.3', 0, '2024-03-05 09:00:00');

-- 00.00.00.00.02.00: 200 status rows, one a minute, for the stop request.
INSERT INTO conn_log (SerialNO, FW_VER, Customer_ID, Boiler_ID, HOST_IP, Emer_active, CONN_time)
VALUES ('00.00.00.00.02.00', '3.9', 1, 1, '192.0.2.2', 0, '2024-03-06 08:00:00');
INSERT INTO status_runtime (SerialNO, CONN_time, Status_ID, Texaust, Tboiler, Toutside, Lambda,
  Chamber_pa, Tboiler_now, Steam_Press, Signals)
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
SELECT '00.00.00.00.02.00', TIMESTAMP('2024-03-06 00:00:00') + INTERVAL i MINUTE, 1, 100, 70, 5, 700, 10, 70, 12, 0
FROM n;

-- 00.00.00.00.04.00: three connection records, the newest neither first nor last stored.
INSERT INTO conn_log (SerialNO, FW_VER, Customer_ID, Boiler_ID, HOST_IP, Emer_active, CONN_time) VALUES
('00.00.00.00.04.00', '3.1', 1, 1, '192.0.2.41', 0, '2024-03-01 08:00:00'),
('00.00.00.00.04.00', '3.9', 1, 1, '192.0.2.43', 4, '2024-03-06 12:00:00'),
('00.00.00.00.04.00', '3.5', 1, 1, '192.0.2.42', 0, '2024-03-04 08:00:00');
