-- table blobs
INSERT INTO blobs (id, b, vb) VALUES (1, 0x000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F404142434445464748494A4B4C4D4E4F505152535455565758595A5B5C5D5E5F606162636465666768696A6B6C6D6E6F707172737475767778797A7B7C7D7E7F808182838485868788898A8B8C8D8E8F909192939495969798999A9B9C9D9E9FA0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4B5B6B7B8B9BABBBCBDBEBFC0C1C2C3C4C5C6C7C8C9CACBCCCDCECFD0D1D2D3D4D5D6D7D8D9DADBDCDDDEDFE0E1E2E3E4E5E6E7E8E9EAEBECEDEEEFF0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF, 0x00275C0D0A);
INSERT INTO blobs (id, b, vb) VALUES (2, '', NULL);
INSERT INTO blobs (id, b, vb) VALUES (3, NULL, '');
-- table empty_one
-- table no_id
INSERT INTO no_id (n, s) VALUES (3, 'c');
INSERT INTO no_id (n, s) VALUES (1, NULL);
INSERT INTO no_id (n, s) VALUES (2, 'b');
-- table numbers
INSERT INTO numbers (id, flag, small, n, big, f, d, money, u) VALUES (1, False, -128, -2147483648, -9223372036854775808, 0.10000000149011612, 0.30000000000000004, '-12.345', 4294967295);
INSERT INTO numbers (id, flag, small, n, big, f, d, money, u) VALUES (2, True, 127, 0, 9223372036854775807, -1.0000000116860974e-07, 1e+30, '0.000', 0);
INSERT INTO numbers (id, flag, small, n, big, f, d, money, u) VALUES (3, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO numbers (id, flag, small, n, big, f, d, money, u) VALUES (4, -1, 5, 42, 1, 3.4028234663852886e+38, 0, '1234567.891', 7);
INSERT INTO numbers (id, flag, small, n, big, f, d, money, u) VALUES (5, NULL, 0, 1, -1, 55.7512321472168, 37.61742311111111, '0.500', 1);
-- table only_id
INSERT INTO only_id (id) VALUES (1);
INSERT INTO only_id (id) VALUES (2);
-- table others
INSERT INTO others (id, e, y, bits) VALUES (1, 'a', '2026', '''');
INSERT INTO others (id, e, y, bits) VALUES (2, 'b''c', NULL, '\0');
INSERT INTO others (id, e, y, bits) VALUES (3, NULL, '1901', NULL);
-- table texts
INSERT INTO texts (id, name, note, code, group, `my col`) VALUES (1, 'νε β cp1251: ? ?', ' ‰ “”', '%_', '''''', '\\''');
INSERT INTO texts (id, name, note, code, group, `my col`) VALUES (4, 'β δϋπε', NULL, NULL, NULL, NULL);
INSERT INTO texts (id, name, note, code, group, `my col`) VALUES (5, NULL, NULL, NULL, NULL, NULL);
INSERT INTO texts (id, name, note, code, group, `my col`) VALUES (7, 'it''s', 'a\\b', 'q''', 'g', 'x');
INSERT INTO texts (id, name, note, code, group, `my col`) VALUES (9, '', '', '', '', '');
INSERT INTO texts (id, name, note, code, group, `my col`) VALUES (12, 'two\r\nlines', 'nul\0here', '\\', 'tab	here', NULL);
-- table times
INSERT INTO times (id, d, t, dt, ts, dt3) VALUES (1, '2012-3-5', '10:05:03', '2012-3-5 10:05:03', '2026-12-10 09:05:03', '2012-3-5 10:05:03.250');
INSERT INTO times (id, d, t, dt, ts, dt3) VALUES (2, '0000-0-0', '00:00:00', '0000-0-0 00:00:00', '0000-0-0 00:00:00', '0000-0-0 00:00:00.000');
INSERT INTO times (id, d, t, dt, ts, dt3) VALUES (3, NULL, NULL, NULL, NULL, NULL);
INSERT INTO times (id, d, t, dt, ts, dt3) VALUES (4, '0099-1-2', '-838:59:59', '2026-12-31 23:59:59', '1970-1-1 00:00:01', '1000-1-1 00:00:00.001');
INSERT INTO times (id, d, t, dt, ts, dt3) VALUES (5, '2026-12-10', '123:04:05', '2026-2-28 00:00:00', NULL, NULL);
